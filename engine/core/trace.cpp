#include "engine/core/trace.h"

#include <jansson.h>

#include <algorithm>
#include <cinttypes>

namespace engine::trace {
namespace {

std::vector<Recorder*>& recorders() { return TraceState::current().recorders; }

// Text as valid UTF-8: each byte that does not start a well-formed sequence
// becomes U+FFFD, so that every trace line stays valid JSON.
std::string validUtf8(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= in.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (ok && len > 1) {
            // Reject overlong forms, surrogates and values past U+10FFFF.
            unsigned cp = c & (0xFF >> (len + 1));
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
            static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(in, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string dumpJson(json_t* v) {
    std::string out;
    if (char* s = json_dumps(v, JSON_ENCODE_ANY | JSON_COMPACT)) {
        out = s;
        free(s);
    }
    json_decref(v);
    return out;
}

}  // namespace

std::string Value::toString() const {
    switch (kind_) {
        case Kind::Bool:
            return i_ ? "true" : "false";
        case Kind::Int:
            return std::to_string(i_);
        case Kind::Real:
            return toJson();
        case Kind::Text:
            return s_;
    }
    return {};
}

std::string Value::toJson() const {
    switch (kind_) {
        case Kind::Bool:
            return i_ ? "true" : "false";
        case Kind::Int:
            return std::to_string(i_);
        case Kind::Real: {
            char buf[64];
            snprintf(buf, sizeof buf, "%.6g", r_);
            return buf;
        }
        case Kind::Text: {
            std::string text = validUtf8(s_);
            return dumpJson(json_stringn(text.data(), text.size()));
        }
    }
    return "null";
}

const Value* Event::get(const std::string& key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

std::string Event::str(const std::string& key) const {
    const Value* v = get(key);
    return v ? v->toString() : std::string();
}

std::string Event::toJson() const {
    char head[96];
    snprintf(head, sizeof head, "{\"t\":%.3f,\"frame\":%" PRId64 ",\"ev\":", t, frame);
    std::string line = head;
    line += Value(ev).toJson();
    for (const auto& [k, v] : fields) {
        line += ',';
        line += Value(k).toJson();
        line += ':';
        line += v.toJson();
    }
    line += '}';
    return line;
}

FileRecorder::FileRecorder(const std::string& path) : file_(fopen(path.c_str(), "w")) {}

FileRecorder::~FileRecorder() {
    if (file_) fclose(file_);
}

void FileRecorder::onEvent(const Event& e) {
    if (!file_) return;
    std::string line = e.toJson();
    line += '\n';
    fwrite(line.data(), 1, line.size(), file_);
    fflush(file_);
}

void addRecorder(Recorder* r) { recorders().push_back(r); }

void removeRecorder(Recorder* r) {
    auto& list = recorders();
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

void setClock(double seconds, int64_t frame) {
    TraceState& state = TraceState::current();
    state.time = seconds;
    state.frame = frame;
}

double now() { return TraceState::current().time; }
int64_t currentFrame() { return TraceState::current().frame; }

void emit(const std::string& ev, std::vector<Field> fields) {
    TraceState& state = TraceState::current();
    if (state.recorders.empty()) return;
    Event e{state.time, state.frame, ev, std::move(fields)};
    const auto& list = state.recorders;
    // A recorder may remove itself while being told; iterate over a copy.
    auto copy = list;
    for (Recorder* r : copy) r->onEvent(e);
}

}  // namespace engine::trace
