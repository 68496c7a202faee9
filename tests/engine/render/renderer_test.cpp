// The software renderer: placement, transforms, opacity, order, texture
// rectangles and blending, checked pixel by pixel on small frames.
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ref.h"
#include "engine/graphics/draw_list.h"
#include "engine/graphics/raster.h"
#include "engine/scene/node.h"
#include "engine/scene/progress_bar.h"
#include "engine/scene/sprite.h"
#include "support/pixel_loops.h"
#include "support/render_fixtures.h"

using namespace engine;
using namespace rendertest;

namespace {

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
const std::vector<std::pair<char, Color4B>> kLegend = {{'R', kRed}, {'G', kGreen}, {'B', kBlue}, {'W', kWhite}};

// A framebuffer-sized picture with the given pixel rectangles ([x0, x1) x [y0, y1), rows down) filled.
struct Box {
    int x0, y0, x1, y1;
    char c;
};
std::string expectedPicture(int w, int h, const std::vector<Box>& boxes) {
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            char ch = '.';
            for (const Box& b : boxes)
                if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) ch = b.c;
            s += ch;
        }
        s += '\n';
    }
    return s;
}

// A node that draws a filled rectangle of its content size.
class RectNode : public Node {
public:
    Color4B color{255, 255, 255, 255};
    void draw(DrawList& list, const AffineTransform& world, float alpha) override {
        Size s = getContentSize();
        list.drawRect(Rect(0, 0, s.width, s.height), world, color, alpha);
    }
};

// Every case runs with every set of pixel loops (AVX2 where the CPU has it,
// SSE2, plain C++), which must draw the same pixels.
class RendererTest : public ::testing::TestWithParam<PixelLoops> {
protected:
    static constexpr int W = 48, H = 32;
    void SetUp() override {
        root = RefPtr<Node>::adopt(new Node());
        renderer.setDesignSize({W, H});
        fb.resize(W, H);
    }
    void TearDown() override { AutoreleasePool::instance().drain(); }
    bvtest::PixelLoopsLimit loops{GetParam()};

    Sprite* addSprite(Node* parent, Texture* tex, Vec2 pos, Vec2 anchor = {0, 0}) {
        Sprite* s = Sprite::create();
        s->setTexture(tex);
        s->setPosition(pos);
        s->setAnchorPoint(anchor);
        parent->addChild(s);
        return s;
    }
    std::string draw() {
        renderer.render(root.get(), fb);
        return picture(fb, kBlack, kLegend);
    }

    RefPtr<Node> root;
    Renderer renderer;
    Framebuffer fb;
    RefPtr<Texture> red = solidTexture(10, 6, kRed);
    RefPtr<Texture> green = solidTexture(10, 6, kGreen);
};

// ---------------------------------------------------------------- placement

struct PlacementCase {
    const char* name;
    Vec2 position, anchor;
    float scaleX, scaleY;
    Box expected;  // pixels, rows counted from the top
};

TEST_P(RendererTest, SpriteCoversExactlyItsRectangle) {
    // A 10 x 6 sprite; design y is up, rows are down (row = 32 - y).
    const PlacementCase cases[] = {
        {"anchor at bottom left", {20, 10}, {0, 0}, 1, 1, {20, 16, 30, 22, 'R'}},
        {"anchor at centre", {20, 10}, {0.5f, 0.5f}, 1, 1, {15, 19, 25, 25, 'R'}},
        {"anchor at top right", {20, 10}, {1, 1}, 1, 1, {10, 22, 20, 28, 'R'}},
        {"scaled about the centre", {20, 16.2f}, {0.5f, 0.5f}, 2, 0.5f, {10, 14, 30, 17, 'R'}},
        {"fractional positions round by pixel centres", {20.6f, 9.4f}, {0, 0}, 1, 1, {21, 17, 31, 23, 'R'}},
        {"clipped at the frame's edges", {-4, -3}, {0, 0}, 1, 1, {0, 29, 6, 32, 'R'}},
        {"beyond the top right corner", {44, 30}, {0, 0}, 1, 1, {44, 0, 48, 2, 'R'}},
        {"mirrored by negative scale", {20, 10}, {0, 0}, -1, 1, {10, 16, 20, 22, 'R'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        Sprite* s = addSprite(root.get(), red.get(), c.position, c.anchor);
        s->setScale(c.scaleX, c.scaleY);
        EXPECT_EQ(draw(), expectedPicture(W, H, {c.expected}));
    }
}

TEST_P(RendererTest, DesignSpaceIsStretchedToThePixelSize) {
    // 48 x 32 design units onto 96 x 16 pixels: x doubled, y halved.
    fb.resize(96, 16);
    addSprite(root.get(), red.get(), {20, 10});
    renderer.render(root.get(), fb);
    EXPECT_EQ(picture(fb, kBlack, kLegend), expectedPicture(96, 16, {{40, 8, 60, 11, 'R'}}));
}

TEST_P(RendererTest, RotationBy90DegreesTurnsTheImageClockwise) {
    // Quadrants of an 8 x 4 texture: top left red, top right green, bottom left blue, bottom right white.
    auto quads =
        makeTexture(8, 4, [](int x, int y) { return y < 2 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite); });
    Sprite* s = addSprite(root.get(), quads.get(), {20, 20});
    s->setRotation(90);
    // Turned about its bottom-left corner it covers x 20..24, y 12..20, and
    // shows blue red / white green.
    EXPECT_EQ(draw(),
              expectedPicture(
                  W, H, {{20, 12, 22, 16, 'B'}, {22, 12, 24, 16, 'R'}, {20, 16, 22, 20, 'W'}, {22, 16, 24, 20, 'G'}}));
}

TEST_P(RendererTest, ChildInheritsItsParentsTransform) {
    auto tex = solidTexture(4, 4, kGreen);
    Node* parent = Node::create();
    parent->setPosition(10, 4);
    parent->setScale(2);
    root->addChild(parent);
    addSprite(parent, tex.get(), {5, 5});
    // x = 10 + 2 * 5 .. + 8, y = 4 + 2 * 5 .. + 8 -> rows 32 - 22 .. 32 - 14.
    EXPECT_EQ(draw(), expectedPicture(W, H, {{20, 10, 28, 18, 'G'}}));

    // Turning the parent a quarter clockwise carries the child with it: local
    // (5, 5)..(9, 9) goes to x = 10 + 2 * v, y = 30 - 2 * u.
    parent->setPosition(10, 30);
    parent->setRotation(90);
    EXPECT_EQ(draw(), expectedPicture(W, H, {{20, 12, 28, 20, 'G'}}));
}

TEST_P(RendererTest, FlippedSpriteMirrorsItsColumns) {
    auto stripes = makeTexture(4, 2, [](int x, int) { return x == 0 ? kRed : x == 3 ? kBlue : kWhite; });
    Sprite* s = addSprite(root.get(), stripes.get(), {10, 10});
    EXPECT_EQ(draw(), expectedPicture(W, H, {{10, 20, 14, 22, 'W'}, {10, 20, 11, 22, 'R'}, {13, 20, 14, 22, 'B'}}));
    s->setFlippedX(true);
    EXPECT_EQ(draw(), expectedPicture(W, H, {{10, 20, 14, 22, 'W'}, {10, 20, 11, 22, 'B'}, {13, 20, 14, 22, 'R'}}));
}

TEST_P(RendererTest, MagnificationRepeatsEachTexelNearest) {
    auto checks = makeTexture(2, 2, [](int x, int y) { return (x + y) % 2 ? kWhite : kRed; });
    Sprite* s = addSprite(root.get(), checks.get(), {6, 6});
    s->setScale(3);
    EXPECT_EQ(
        draw(),
        expectedPicture(W, H, {{6, 20, 9, 23, 'R'}, {9, 20, 12, 23, 'W'}, {6, 23, 9, 26, 'W'}, {9, 23, 12, 26, 'R'}}));
}

// ---------------------------------------------------------------- texture rectangles

TEST_P(RendererTest, TextureRectShowsTheChosenPartOfASheet) {
    // Every texel of the sheet is distinct: red = 20 * x, green = 20 * y.
    auto sheet = makeTexture(8, 8, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(20 * x), static_cast<uint8_t>(20 * y), 7, 255};
    });
    Sprite* s = addSprite(root.get(), sheet.get(), {10, 10});
    s->setTextureRect(Rect(3, 2, 4, 3));
    EXPECT_EQ(s->getContentSize(), Size(4, 3));
    renderer.render(root.get(), fb);
    // Its top-left pixel (column 10, row 32 - 13) shows texel (3, 2).
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool inside = x >= 10 && x < 14 && y >= 19 && y < 22;
            Color4B want = inside ? Color4B{static_cast<uint8_t>(20 * (3 + x - 10)),
                                            static_cast<uint8_t>(20 * (2 + y - 19)), 7, 255}
                                  : kBlack;
            ASSERT_TRUE(same(fb.pixelAt(x, y), want))
                << "pixel " << x << "," << y << " is " << str(fb.pixelAt(x, y)) << ", want " << str(want);
        }
}

TEST_P(RendererTest, TextureRectOutsideTheTextureDrawsOnlyTheInsidePart) {
    Sprite* s = addSprite(root.get(), red.get(), {10, 10});
    // Half of the rect hangs off the right of the 10 x 6 texture.
    s->setTextureRect(Rect(6, 0, 8, 6));
    EXPECT_EQ(draw(), expectedPicture(W, H, {{10, 16, 14, 22, 'R'}}));
}

// ---------------------------------------------------------------- opacity, visibility

TEST_P(RendererTest, InvisibleThingsDrawNothing) {
    struct Case {
        const char* name;
        std::function<void(Node* parent, Sprite* child)> setUp;
    };
    const Case cases[] = {
        {"opacity 0", [](Node*, Sprite* c) { c->setOpacity(0); }},
        {"hidden", [](Node*, Sprite* c) { c->setVisible(false); }},
        {"hidden parent", [](Node* p, Sprite*) { p->setVisible(false); }},
        {"parent at opacity 0 cascades", [](Node* p, Sprite*) { p->setOpacity(0); }},
        {"scale 0", [](Node*, Sprite* c) { c->setScale(0); }},
        {"squashed flat by the parent", [](Node* p, Sprite*) { p->setScaleY(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        Node* parent = Node::create();
        root->addChild(parent);
        Sprite* child = addSprite(parent, red.get(), {10, 10});
        c.setUp(parent, child);
        EXPECT_EQ(draw(), expectedPicture(W, H, {}));
    }
}

TEST_P(RendererTest, OpacityMultipliesDownTheTreeWhereItCascades) {
    auto white = solidTexture(4, 4, kWhite);
    Node* parent = Node::create();
    parent->setOpacity(128);
    root->addChild(parent);
    Node* middle = Node::create();
    middle->setOpacity(128);
    parent->addChild(middle);
    addSprite(middle, white.get(), {10, 10});
    renderer.render(root.get(), fb);
    // 255 * 128/255 * 128/255 = 64 over black.
    EXPECT_NEAR(fb.pixelAt(11, 20).r, 64, 1);

    // A node that does not cascade keeps its children at their own opacity
    // (and its own opacity still comes from above).
    middle->setCascadeOpacityEnabled(false);
    renderer.render(root.get(), fb);
    EXPECT_EQ(fb.pixelAt(11, 20).r, 255);
}

TEST_P(RendererTest, BlendsPremultipliedAlphaAndTints) {
    auto backdrop = solidTexture(W, H, kRed);
    auto halfWhite = solidTexture(4, 4, {255, 255, 255, 128});
    addSprite(root.get(), backdrop.get(), {0, 0});
    Sprite* glass = addSprite(root.get(), halfWhite.get(), {10, 10});
    Sprite* tinted = addSprite(root.get(), solidTexture(4, 4, kWhite).get(), {20, 10});
    tinted->setColor({0, 0, 255});
    Sprite* faded = addSprite(root.get(), solidTexture(4, 4, kWhite).get(), {30, 10});
    faded->setColor({0, 255, 0});
    faded->setOpacity(51);
    renderer.render(root.get(), fb);

    Color4B g = fb.pixelAt(11, 20);  // white at alpha 128 over red
    EXPECT_EQ(g.r, 255);
    EXPECT_NEAR(g.g, 128, 1);
    EXPECT_NEAR(g.b, 128, 1);
    EXPECT_EQ(g.a, 255);
    EXPECT_TRUE(same(fb.pixelAt(21, 20), kBlue)) << str(fb.pixelAt(21, 20));
    Color4B f = fb.pixelAt(31, 20);  // green at 20% over red
    EXPECT_NEAR(f.r, 204, 1);
    EXPECT_NEAR(f.g, 51, 1);
    EXPECT_EQ(f.b, 0);
    EXPECT_TRUE(same(fb.pixelAt(5, 5), kRed));
    (void)glass;
}

// ---------------------------------------------------------------- order

TEST_P(RendererTest, DrawOrderIsGlobalZThenTreeOrder) {
    struct Case {
        const char* name;
        int firstLocalZ, secondLocalZ;
        float firstGlobalZ, secondGlobalZ;
        char onTop;
    };
    const Case cases[] = {
        {"later sibling on top", 0, 0, 0, 0, 'G'},
        {"higher local z on top", 1, 0, 0, 0, 'R'},
        {"higher global z beats tree order", 0, 0, 1, 0, 'R'},
        {"global z beats local z", 5, 0, -1, 0, 'G'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        Sprite* first = addSprite(root.get(), red.get(), {10, 10});
        Sprite* second = addSprite(root.get(), green.get(), {15, 10});
        first->setLocalZOrder(c.firstLocalZ);
        second->setLocalZOrder(c.secondLocalZ);
        first->setGlobalZOrder(c.firstGlobalZ);
        second->setGlobalZOrder(c.secondGlobalZ);
        std::vector<Box> want = {{10, 16, 20, 22, 'R'}, {15, 16, 25, 22, 'G'}};
        want.push_back({15, 16, 20, 22, c.onTop});
        EXPECT_EQ(draw(), expectedPicture(W, H, want));
    }
}

TEST_P(RendererTest, NegativeLocalZChildrenDrawBehindTheirParent) {
    Sprite* parent = addSprite(root.get(), red.get(), {10, 10});
    auto greenSmall = solidTexture(4, 4, kGreen);
    auto blueSmall = solidTexture(4, 4, kBlue);
    Sprite* behind = addSprite(parent, greenSmall.get(), {0, 0});
    behind->setLocalZOrder(-1);
    addSprite(parent, blueSmall.get(), {6, 0});
    // The green child is hidden by its parent, the blue one drawn over it.
    EXPECT_EQ(draw(), expectedPicture(W, H, {{10, 16, 20, 22, 'R'}, {16, 18, 20, 22, 'B'}}));
}

TEST_P(RendererTest, GlobalZLiftsADeepChildOverLaterSubtrees) {
    Node* a = Node::create();
    Node* b = Node::create();
    root->addChild(a);
    root->addChild(b);
    Sprite* deep = addSprite(a, red.get(), {10, 10});
    addSprite(b, green.get(), {12, 10});
    EXPECT_EQ(draw(), expectedPicture(W, H, {{10, 16, 12, 22, 'R'}, {12, 16, 22, 22, 'G'}}));
    deep->setGlobalZOrder(2);
    EXPECT_EQ(draw(), expectedPicture(W, H, {{12, 16, 22, 22, 'G'}, {10, 16, 20, 22, 'R'}}));
}

TEST_P(RendererTest, AProgressBarShowsItsPartOfTheImage) {
    // Left half red, right half green, so the drawn part shows which texels it took.
    auto halves = makeTexture(20, 4, [](int x, int) { return x < 10 ? kRed : kGreen; });
    Sprite* image = Sprite::create();
    image->setTexture(halves.get());
    ProgressBar* bar = ProgressBar::create(image);
    bar->setAnchorPoint({0, 0});
    bar->setPosition(10, 10);
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(75);
    root->addChild(bar);
    // 15 of 20 columns from the left edge: all the red half and half the green.
    EXPECT_EQ(draw(), expectedPicture(W, H, {{10, 18, 20, 22, 'R'}, {20, 18, 25, 22, 'G'}}));
    bar->setPercentage(0);
    EXPECT_EQ(draw(), expectedPicture(W, H, {}));
}

// ---------------------------------------------------------------- rectangles and fades

TEST_P(RendererTest, DrawRectFillsAxisAlignedAndRotated) {
    auto* box = new RectNode();
    box->autorelease();
    box->color = kBlue;
    box->setContentSize({6, 4});
    box->setPosition(10, 10);
    root->addChild(box);
    EXPECT_EQ(draw(), expectedPicture(W, H, {{10, 18, 16, 22, 'B'}}));
    box->setRotation(90);
    EXPECT_EQ(draw(), expectedPicture(W, H, {{10, 22, 14, 28, 'B'}}));
    box->color = {0, 0, 255, 0};
    EXPECT_EQ(draw(), expectedPicture(W, H, {}));
}

TEST_P(RendererTest, FillScreenFadesTheWholeFrame) {
    addSprite(root.get(), solidTexture(W, H, kWhite).get(), {0, 0});
    renderer.render(root.get(), fb);
    renderer.fillScreen(fb, {0, 0, 0, 255}, 0.5f);
    for (int y : {0, H / 2, H - 1})
        for (int x : {0, W / 2, W - 1}) EXPECT_NEAR(fb.pixelAt(x, y).g, 127, 1) << x << "," << y;
}

TEST_P(RendererTest, AFullFrameOpaqueDrawHidesWhatIsUnderIt) {
    auto backdrop = solidTexture(W, H, kBlue);
    Sprite* under = addSprite(root.get(), red.get(), {10, 10});
    Sprite* bg = addSprite(root.get(), backdrop.get(), {0, 0});
    addSprite(root.get(), green.get(), {30, 10});
    fb.clear(kWhite);
    renderer.render(root.get(), fb);
    EXPECT_EQ(picture(fb, kBlack, kLegend), expectedPicture(W, H, {{0, 0, W, H, 'B'}, {30, 16, 40, 22, 'G'}}));
    EXPECT_EQ(renderer.getLastDrawCount(), 2u) << "the sprite under the backdrop is skipped";

    // A backdrop one pixel short of the frame hides nothing: the clear and the red sprite show.
    bg->setPosition(1, 0);
    fb.clear(kWhite);
    renderer.render(root.get(), fb);
    EXPECT_EQ(picture(fb, kBlack, kLegend),
              expectedPicture(W, H, {{1, 0, W, H, 'B'}, {0, 0, 1, H, '.'}, {30, 16, 40, 22, 'G'}}));
    EXPECT_EQ(renderer.getLastDrawCount(), 3u);

    // Drawn above everything by global z, the backdrop hides all.
    bg->setPosition(0, 0);
    bg->setGlobalZOrder(1);
    renderer.render(root.get(), fb);
    EXPECT_EQ(picture(fb, kBlack, kLegend), expectedPicture(W, H, {{0, 0, W, H, 'B'}}));
    (void)under;
}

// A background squeezed under a band at the top (as a screen is under a
// banner), and the band: together they overwrite every row, so what lies
// under them is skipped, and so is the clear; rows nothing overwrites are
// cleared and show what is drawn there.
TEST_P(RendererTest, OpaqueDrawsOverWholeRowsHideWhatIsUnderThem) {
    auto backdrop = solidTexture(W, H - 4, kBlue);
    auto band = solidTexture(W, 4, kGreen);
    Sprite* under = addSprite(root.get(), red.get(), {10, 10});       // rows 16 to 21
    Sprite* straddling = addSprite(root.get(), red.get(), {20, 25});  // rows 1 to 6
    addSprite(root.get(), backdrop.get(), {0, 0});                    // rows 4 to 31
    Sprite* top = addSprite(root.get(), band.get(), {0, H - 4});      // rows 0 to 3
    fb.clear(kWhite);
    renderer.render(root.get(), fb);
    EXPECT_EQ(picture(fb, kBlack, kLegend), expectedPicture(W, H, {{0, 4, W, H, 'B'}, {0, 0, W, 4, 'G'}}));
    EXPECT_EQ(renderer.getLastDrawCount(), 2u) << "only the backdrop and the band";

    // Without the band the top rows are cleared, and the sprite reaching into them shows there.
    top->setVisible(false);
    fb.clear(kWhite);
    renderer.render(root.get(), fb);
    EXPECT_EQ(picture(fb, kBlack, kLegend), expectedPicture(W, H, {{0, 4, W, H, 'B'}, {20, 1, 30, 4, 'R'}}));
    EXPECT_EQ(renderer.getLastDrawCount(), 2u) << "the backdrop and the sprite reaching above it";

    // A band with a hole (a clear texel) overwrites no whole row: the sprite under it shows through.
    auto holed = makeTexture(W, 4, [](int x, int y) { return x == 25 && y == 2 ? Color4B{0, 0, 0, 0} : kGreen; });
    top->setTexture(holed.get());
    top->setVisible(true);
    fb.clear(kWhite);
    renderer.render(root.get(), fb);
    EXPECT_EQ(picture(fb, kBlack, kLegend),
              expectedPicture(W, H, {{0, 4, W, H, 'B'}, {0, 0, W, 4, 'G'}, {25, 2, 26, 3, 'R'}}));
    (void)under;
    (void)straddling;
}

// Axis-aligned scaled draws, opaque and blended: each pixel shows the texel
// its centre maps to (slight shrinks copy runs of texels; magnified rows
// repeat the row above).
TEST_P(RendererTest, ScaledDrawsMatchAPerPixelReference) {
    auto texel = [](int x, int y, uint8_t a) {
        return Color4B{static_cast<uint8_t>(6 * x + 8), static_cast<uint8_t>(40 * y + 8), 99, a};
    };
    struct Scale {
        float x, y;
    };
    const Scale scales[] = {{0.98f, 1}, {0.9f, 0.92f}, {1.9f, 1.75f}, {9.8f, 9.2f}, {0.5f, 3}, {1, 0.92f}};
    for (uint8_t alpha : {uint8_t{255}, uint8_t{128}}) {
        auto grid = makeTexture(40, 6, [&](int x, int y) { return texel(x, y, alpha); });
        for (const Scale& sc : scales) {
            SCOPED_TRACE("scale " + std::to_string(sc.x) + " x " + std::to_string(sc.y) + ", alpha " +
                         std::to_string(alpha));
            root->removeAllChildren();
            Sprite* s = addSprite(root.get(), grid.get(), {1.3f, 2.1f});
            s->setScale(sc.x, sc.y);
            fb.clear(kBlack);
            renderer.render(root.get(), fb);
            int mismatches = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // Pixel centre -> texel (texel rows from the top of the sprite).
                    const double tx = (x + 0.5 - 1.3) / sc.x, ty = 6 - (H - (y + 0.5) - 2.1) / sc.y;
                    const double fx = tx - std::floor(tx), fy = ty - std::floor(ty);
                    if (fx < 1e-3 || fx > 1 - 1e-3 || fy < 1e-3 || fy > 1 - 1e-3) continue;  // either way
                    const bool inside = tx > 0 && tx < 40 && ty > 0 && ty < 6;
                    Color4B want = kBlack;
                    if (inside) {
                        const Color4B t = texel(static_cast<int>(tx), static_cast<int>(ty), alpha);
                        // Premultiplied, over black.
                        auto pm = [&](uint8_t c) { return static_cast<uint8_t>((c * alpha + 127) / 255); };
                        want = {pm(t.r), pm(t.g), pm(t.b), 255};
                    }
                    const Color4B got = fb.pixelAt(x, y);
                    if (!same(got, want) && ++mismatches <= 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << str(got) << ", want " << str(want);
                }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

// ---------------------------------------------------------------- the general path

// For pixel centres: the texel the full transform maps them to, or none.
struct Reference {
    AffineTransform toTexel;  // framebuffer pixel to texel
    int tw, th;
};

TEST_P(RendererTest, RotatedQuadsMatchAPerPixelReference) {
    // Texel (x, y) = (16 x, 16 y, 99): any wrong sample or span shows.
    auto grid = makeTexture(12, 8, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(16 * x + 8), static_cast<uint8_t>(16 * y + 8), 99, 255};
    });
    struct Case {
        float rotation, scaleX, scaleY, parentRotation;
        Vec2 pos, anchor;
    };
    const Case cases[] = {
        {30, 1, 1, 0, {24, 16}, {0.5f, 0.5f}},        {45, 1.7f, 0.6f, 0, {24.3f, 15.1f}, {0.2f, 0.9f}},
        {137, 2.2f, 2.2f, 0, {20, 18}, {0.5f, 0.5f}}, {-71, 0.8f, 1.4f, 12, {30, 10}, {0, 0}},
        {181, 1, 1, 0, {24, 16}, {0.5f, 0.5f}},       {10, -1.3f, 1.1f, 200, {26, 14}, {0.5f, 0.3f}},
        {60, 3, 3, 0, {5, 5}, {0.5f, 0.5f}},  // mostly off frame
    };
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        root->removeAllChildren();
        Node* parent = Node::create();
        parent->setRotation(c.parentRotation);
        parent->setPosition(2, 1);
        root->addChild(parent);
        Sprite* s = addSprite(parent, grid.get(), c.pos, c.anchor);
        s->setRotation(c.rotation);
        s->setScale(c.scaleX, c.scaleY);
        renderer.render(root.get(), fb);

        // Pixel -> design (flip y) -> node -> texel (flip y again).
        const AffineTransform toNode = s->getNodeToWorldTransform().inverted();
        int mismatches = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double px = x + 0.5, py = H - (y + 0.5);
                const double u = toNode.a * px + toNode.c * py + toNode.tx;
                const double v = toNode.b * px + toNode.d * py + toNode.ty;
                const double tx = u, ty = 8 - v;
                // Centres within a hair of an edge may go either way.
                const double edge =
                    std::min(std::min(std::abs(tx), std::abs(tx - 12)), std::min(std::abs(ty), std::abs(ty - 8)));
                if (edge < 1e-3) continue;
                const bool inside = tx > 0 && tx < 12 && ty > 0 && ty < 8;
                Color4B want = inside ? Color4B{static_cast<uint8_t>(16 * static_cast<int>(tx) + 8),
                                                static_cast<uint8_t>(16 * static_cast<int>(ty) + 8), 99, 255}
                                      : kBlack;
                // Texel boundaries may also round either way, by one texel.
                Color4B got = fb.pixelAt(x, y);
                bool ok = same(got, want);
                if (!ok && inside && got.b == 99) {
                    const double fx = tx - std::floor(tx), fy = ty - std::floor(ty);
                    const bool nearX = fx < 1e-3 || fx > 1 - 1e-3, nearY = fy < 1e-3 || fy > 1 - 1e-3;
                    ok = (nearX || got.r == want.r) && (nearY || got.g == want.g);
                }
                if (!ok && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << str(got) << ", want " << str(want);
                if (inside) ++checked;
            }
        EXPECT_EQ(mismatches, 0) << picture(fb, kBlack);
    }
    EXPECT_GT(checked, 500);
}

// ---------------------------------------------------------------- pictures of one colour

TEST_P(RendererTest, APictureOfOneColourDrawsExactlyWhatItsTexelsWould) {
    // Under it, a frame of every colour, so that blending shows.
    auto under = makeTexture(W, H, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(5 * x), static_cast<uint8_t>(7 * y), static_cast<uint8_t>(x * y), 255};
    });
    struct Case {
        float rotation, scaleX, scaleY;
        Color3B tint;
        uint8_t opacity;
    };
    const Case cases[] = {
        {0, 1, 1, {255, 255, 255}, 255},       {0, 1.7f, 0.6f, {255, 255, 255}, 255},
        {0, -2.3f, 1.4f, {90, 200, 255}, 255}, {30, 1, 1, {255, 255, 255}, 128},
        {137, 2.2f, 1.1f, {255, 80, 80}, 200}, {180, 0.7f, 0.7f, {255, 255, 255}, 255},
        {-71, 3.1f, 0.9f, {10, 255, 30}, 60},
    };
    for (const Color4B colour : {Color4B{200, 40, 90, 255}, Color4B{30, 140, 250, 120}}) {
        auto flat = solidTexture(12, 8, colour);
        // The same colour in a picture that is not all one colour: its last column is never drawn.
        auto notFlat = makeTexture(13, 8, [&](int x, int) { return x < 12 ? colour : kWhite; });
        ASSERT_TRUE(flat->isUniform());
        EXPECT_EQ(flat->byteSize(), 4u) << "one texel kept";
        ASSERT_FALSE(notFlat->isUniform());
        for (const Case& c : cases) {
            SCOPED_TRACE("rotation " + std::to_string(c.rotation) + ", alpha " + std::to_string(colour.a));
            auto drawWith = [&](Texture* texture) {
                root->removeAllChildren();
                addSprite(root.get(), under.get(), {0, 0});
                Sprite* s = addSprite(root.get(), texture, {24.3f, 15.6f}, {0.5f, 0.5f});
                s->setTextureRect({0, 0, 12, 8});
                s->setRotation(c.rotation);
                s->setScale(c.scaleX, c.scaleY);
                s->setColor(c.tint);
                s->setOpacity(c.opacity);
                renderer.render(root.get(), fb);
                return std::vector<PixelWord>(fb.row(0), fb.row(0) + W * H);
            };
            EXPECT_EQ(drawWith(flat.get()), drawWith(notFlat.get()));
        }
    }
}

// ---------------------------------------------------------------- hostile geometry

TEST_P(RendererTest, DegenerateGeometryDrawsNothingAndStaysInTheFrame) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> setUp;
    };
    const Case cases[] = {
        {"NaN position", [](Sprite* s) { s->setPosition(NAN, 10); }},
        {"infinite scale", [](Sprite* s) { s->setScale(INFINITY); }},
        {"far outside", [](Sprite* s) { s->setPosition(1e30f, -1e30f); }},
        {"NaN rotation", [](Sprite* s) { s->setRotation(NAN); }},
        {"empty texture rect", [](Sprite* s) { s->setTextureRect(Rect(2, 2, 0, 5)); }},
        {"texture rect entirely outside", [](Sprite* s) { s->setTextureRect(Rect(40, 40, 4, 4)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        c.setUp(addSprite(root.get(), red.get(), {10, 10}));
        EXPECT_EQ(draw(), expectedPicture(W, H, {}));
    }
    // Enormous but finite: clipped to the frame, every pixel covered.
    root->removeAllChildren();
    Sprite* big = addSprite(root.get(), red.get(), {24, 16}, {0.5f, 0.5f});
    big->setScale(1e6f);
    big->setRotation(33);
    EXPECT_EQ(draw(), expectedPicture(W, H, {{0, 0, W, H, 'R'}}));
}

INSTANTIATE_TEST_SUITE_P(PixelLoops, RendererTest, bvtest::everyPixelLoopSet(), bvtest::pixelLoopsName);

}  // namespace
