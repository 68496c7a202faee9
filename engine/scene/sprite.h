#pragma once
// Sprite: a node that draws an image, or a rectangle of one.
#include <string>

#include "engine/scene/node.h"

namespace engine {

class Texture;

class Sprite : public Node {
public:
    // A sprite showing the whole image file (found through the search paths).
    // A missing image is reported and gives an empty sprite, not null.
    static Sprite* create(const std::string& file);
    // A sprite showing the rectangle rect (pixels, origin top left) of the image.
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* create();
    Sprite();
    ~Sprite() override;
    bool init() override { return true; }
    bool initWithFile(const std::string& file);
    const char* typeName() const override { return "Sprite"; }

    // Shows another image, whole; the content size becomes the image's size.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    // The image file shown ("" if none).
    const std::string& getImageFile() const { return file_; }
    // Shows part of the image (pixels, origin top left); the content size becomes the rect's size.
    void setTextureRect(const Rect& rect);
    Rect getTextureRect() const { return rect_; }
    // Mirrors the drawing horizontally / vertically.
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }

    void draw(DrawList& list, const AffineTransform& world, float alpha) override;

private:
    Texture* texture_ = nullptr;  // retained
    std::string file_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace engine
