#pragma once
// The engine's JNI lookup service: keeps the process's Java VM, gives each calling thread its
// JNI environment, finds static methods of host classes and converts texts between the
// game's UTF-8 and the JVM's strings. Built only where jni.h is available. Every failure is
// logged and leaves no pending exception and no local reference behind.

#include <jni.h>

#include <string>

namespace engine {

// A found static method. classID is a local reference that the caller deletes.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    JniHelper() = delete;

    static void setJavaVM(JavaVM* vm);
    [[nodiscard]] static JavaVM* getJavaVM();
    // The environment of the calling thread, or null (logged) without a VM or when the thread
    // is not attached to it; the helper attaches no thread itself.
    [[nodiscard]] static JNIEnv* getEnv();

    // Host classes are loaded through `loader` (a java.lang.ClassLoader, held as a global
    // reference) from now on; null returns to FindClass, which sees the classes of the
    // calling thread's context (the application's on a JVM thread, the system class path on a
    // thread that was attached from native code).
    static void setClassLoader(JNIEnv* env, jobject loader);

    // Finds the static method `methodName` with `signature` of `className` ("com/example/Host").
    // False (logged) when there is no environment, no such class or no such method.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);

    // The UTF-8 text of a JVM string (empty for null); unpaired surrogates become U+FFFD.
    static std::string jstringToUtf8(JNIEnv* env, jstring text);
    // A new local JVM string of the UTF-8 text (malformed bytes become U+FFFD), or null
    // (logged) when it cannot be made.
    static jstring utf8ToJstring(JNIEnv* env, const std::string& text);

    // When the last JNI call left an exception, logs it with `what`, clears it and returns true.
    static bool clearException(JNIEnv* env, const char* what);

private:
    static jclass findClass(JNIEnv* env, const char* className);
};

}  // namespace engine
