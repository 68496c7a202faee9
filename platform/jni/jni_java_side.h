#pragma once
// The real Java side, reached through JNI: the library's messages go to the
// static method RecieveCppMessage(String) of net.fernlight.Brightvale.AndroidNDKHelper,
// and that class calls the native entry point CPPNativeCallHandler(String) back.
// The class and method are looked up once, in JNI_OnLoad, where the JVM hands
// the library the class loader that can see the app's classes.
#include <jni.h>

#include <string>

#include "game/bridge/java_side.h"
#include "platform/jni/utf16.h"

namespace platform {

class JniJavaSide : public JavaSide {
public:
    // The one JNI side of the process (installed by JNI_OnLoad).
    static JniJavaSide& instance();
    // Caches vm, the class (as a global reference) and the method; false when
    // the class or the method is missing (the pending exception is cleared).
    bool attach(JavaVM* vm, JNIEnv* env);
    // Drops the class reference (JNI_OnUnload).
    void detach(JNIEnv* env);
    bool isAttached() const { return cls_ != nullptr; }

    // Calls RecieveCppMessage with the text. A thread the JVM does not know is
    // attached for the call and detached after it; local references are released.
    void receiveCppMessage(const std::string& json) override;

private:
    JniJavaSide() = default;
    JavaVM* vm_ = nullptr;
    jclass cls_ = nullptr;  // global reference
    jmethodID method_ = nullptr;
};

}  // namespace platform

extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* reserved);
// The native entry point: one message text from the Java side, on any thread.
JNIEXPORT void JNICALL Java_net_fernlight_Brightvale_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env, jobject object,
                                                                                           jstring json);
}
