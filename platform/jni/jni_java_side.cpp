#include "platform/jni/jni_java_side.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_queue.h"
#include "game/bridge/ndk_helper.h"

namespace {
constexpr jint kJniVersion = JNI_VERSION_1_6;
}  // namespace

namespace platform {
namespace {

constexpr const char* kClassName = "net/fernlight/Brightvale/AndroidNDKHelper";
constexpr const char* kMethodName = "RecieveCppMessage";
constexpr const char* kMethodSignature = "(Ljava/lang/String;)V";

}  // namespace

JniJavaSide& JniJavaSide::instance() {
    static JniJavaSide side;
    return side;
}

bool JniJavaSide::attach(JavaVM* vm, JNIEnv* env) {
    jclass local = env->FindClass(kClassName);
    if (!local) {
        // FindClass leaves an exception pending on failure; it must be cleared before further JNI
        // calls and before JNI_OnLoad returns.
        env->ExceptionClear();
        return false;
    }
    jmethodID method = env->GetStaticMethodID(local, kMethodName, kMethodSignature);
    if (!method) {
        env->ExceptionClear();
        env->DeleteLocalRef(local);
        return false;
    }
    // Cached here: a thread attached later would look classes up through the
    // system class loader, which cannot see the app's own classes.
    vm_ = vm;
    // A local reference dies when JNI_OnLoad returns, so only a global one can be kept for later
    // calls and other threads.
    cls_ = static_cast<jclass>(env->NewGlobalRef(local));
    method_ = method;
    env->DeleteLocalRef(local);
    return cls_ != nullptr;
}

void JniJavaSide::detach(JNIEnv* env) {
    if (cls_) env->DeleteGlobalRef(cls_);
    cls_ = nullptr;
    method_ = nullptr;
}

void JniJavaSide::receiveCppMessage(const std::string& json) {
    if (!vm_ || !cls_) return;
    JNIEnv* env = nullptr;
    // Remembers whether this call did the attaching, since a thread that was already attached must
    // stay so for its owner.
    bool attachedHere = false;
    jint state = vm_->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (state == JNI_EDETACHED) {
        JavaVMAttachArgs args{kJniVersion, const_cast<char*>("brightvale-bridge"), nullptr};
        if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            engine::log("bridge: this thread could not be attached to the JVM; message not sent");
            return;
        }
        attachedHere = true;
    } else if (state != JNI_OK) {
        return;
    }
    // The text is ASCII already; going through UTF-16 keeps any other text
    // exact too, which modified UTF-8 (NewStringUTF) would not for characters
    // outside the BMP.
    const std::u16string utf16 = utf8ToUtf16(json);
    jstring text = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (text) {
        env->CallStaticVoidMethod(cls_, method_, text);
        env->DeleteLocalRef(text);
    }
    // Stands outside the null test because a failed NewString also leaves an exception pending.
    if (env->ExceptionCheck()) {
        // A Java exception must not stay pending across later JNI calls.
        env->ExceptionDescribe();
        env->ExceptionClear();
        engine::log("bridge: the Java side threw while taking a message");
    }
    if (attachedHere) vm_->DetachCurrentThread();
}

}  // namespace platform

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK) return JNI_ERR;
    // Without the class or its method the library sends nothing, as on a build without the Java side.
    if (platform::JniJavaSide::instance().attach(vm, env))
        platform::setCurrentJavaSide(&platform::JniJavaSide::instance());
    return kJniVersion;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* reserved) {
    JNIEnv* env = nullptr;
    // Uninstalled before detach drops the class, and only if this object is still the installed
    // side.
    if (platform::currentJavaSide() == &platform::JniJavaSide::instance()) platform::setCurrentJavaSide(nullptr);
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK)
        platform::JniJavaSide::instance().detach(env);
}

JNIEXPORT void JNICALL Java_net_fernlight_Brightvale_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env, jobject object,
                                                                                           jstring json) {
    if (!json) return;
    const jsize length = env->GetStringLength(json);
    // Each UTF-16 unit is at least one UTF-8 byte: too long already, do not copy it.
    if (static_cast<size_t>(length) > NDKHelper::kMaxMessageBytes) {
        const size_t units = static_cast<size_t>(length);
        // Posted instead of logged here, as this may be any Java thread; the count is captured by
        // value because it outlives the call.
        engine::MainThreadQueue::instance().post(
            [units] { engine::log("bridge: message of %zu characters refused", units); });
        return;
    }
    std::vector<jchar> units(static_cast<size_t>(length));
    if (length > 0) env->GetStringRegion(json, 0, length, units.data());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return;
    }
    // Converted from UTF-16 ourselves: modified UTF-8 (GetStringUTFChars) would
    // hand over characters outside the BMP as surrogate halves, which no JSON
    // parser accepts as UTF-8.
    NDKHelper::ReceiveFromJava(platform::utf16ToUtf8(reinterpret_cast<const char16_t*>(units.data()), units.size()));
}

}  // extern "C"
