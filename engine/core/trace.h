#pragma once
// The event trace: everything observable the game does (sounds, animations,
// settings writes, bridge messages, scene changes, logs), stamped with game
// time. Hosts write it as JSON Lines; tests read it in process.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace engine::trace {

// One typed field value. Constructors are explicit per type so that a string
// literal never turns into a bool.
class Value {
public:
    enum class Kind { Bool, Int, Real, Text };
    Value(bool v) : kind_(Kind::Bool), i_(v) {}                                  // NOLINT
    Value(int v) : kind_(Kind::Int), i_(v) {}                                    // NOLINT
    Value(unsigned v) : kind_(Kind::Int), i_(v) {}                               // NOLINT
    Value(long v) : kind_(Kind::Int), i_(v) {}                                   // NOLINT
    Value(long long v) : kind_(Kind::Int), i_(v) {}                              // NOLINT
    Value(unsigned long v) : kind_(Kind::Int), i_(static_cast<long long>(v)) {}  // NOLINT
    Value(float v) : kind_(Kind::Real), r_(v) {}                                 // NOLINT
    Value(double v) : kind_(Kind::Real), r_(v) {}                                // NOLINT
    Value(const char* v) : kind_(Kind::Text), s_(v) {}                           // NOLINT
    Value(std::string v) : kind_(Kind::Text), s_(std::move(v)) {}                // NOLINT

    Kind kind() const { return kind_; }
    bool asBool() const { return i_ != 0; }
    long long asInt() const { return kind_ == Kind::Real ? static_cast<long long>(r_) : i_; }
    double asReal() const { return kind_ == Kind::Real ? r_ : static_cast<double>(i_); }
    const std::string& asText() const { return s_; }
    // The value as the trace prints it ("true", "12", "0.5", or the text itself).
    std::string toString() const;
    // The value as JSON text.
    std::string toJson() const;

private:
    Kind kind_;
    long long i_ = 0;
    double r_ = 0;
    std::string s_;
};

using Field = std::pair<std::string, Value>;

struct Event {
    double t = 0;       // game seconds since launch
    int64_t frame = 0;  // frames since launch
    std::string ev;     // kind: "effect", "anim", "setting", ...
    std::vector<Field> fields;

    // The field's value, or null.
    const Value* get(const std::string& key) const;
    // The field printed as text ("" when absent).
    std::string str(const std::string& key) const;
    // One JSON object on one line, keys t, frame, ev first.
    std::string toJson() const;
};

// Receives every event as it happens.
class Recorder {
public:
    virtual ~Recorder() = default;
    virtual void onEvent(const Event& e) = 0;
};

// Keeps every event in memory (what in-process tests read).
class MemoryRecorder : public Recorder {
public:
    void onEvent(const Event& e) override { events.push_back(e); }
    std::vector<Event> events;
};

// Writes JSON Lines to a file, flushed after every line.
class FileRecorder : public Recorder {
public:
    explicit FileRecorder(const std::string& path);
    ~FileRecorder() override;
    bool ok() const { return file_ != nullptr; }
    void onEvent(const Event& e) override;

private:
    FILE* file_ = nullptr;
};

// Registers a recorder until removeRecorder; the caller keeps ownership.
void addRecorder(Recorder* r);
void removeRecorder(Recorder* r);
// Sets the time stamp of later events (the stage calls it once a frame).
void setClock(double seconds, int64_t frame);
double now();
int64_t currentFrame();
// Records an event with the current time stamp.
void emit(const std::string& ev, std::vector<Field> fields = {});

// The recorders and the clock of one engine context (engine/context.h); the
// functions above use the current context's.
struct TraceState {
    std::vector<Recorder*> recorders;
    double time = 0;
    int64_t frame = 0;
    // The current context's.
    static TraceState& current();
};

}  // namespace engine::trace
