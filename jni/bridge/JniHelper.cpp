#include "JniHelper.h"

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace engine {
namespace {

JavaVM* javaVm = nullptr;
jobject classLoader = nullptr;        // global reference, or null
jmethodID loadClassMethod = nullptr;  // ClassLoader.loadClass of classLoader

// The description of the pending exception (its toString()), cleared; empty when none.
std::string describePendingException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return {};
    env->ExceptionClear();
    std::string text;
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString = objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (!env->ExceptionCheck()) text = JniHelper::jstringToUtf8(env, description);
        env->DeleteLocalRef(description);
    }
    env->ExceptionClear();
    env->DeleteLocalRef(objectClass);
    env->DeleteLocalRef(thrown);
    return text;
}

// Clears a pending exception that a lookup raised (class or method not found); the caller
// logs what was missing.
bool lookupFailed(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { javaVm = vm; }

JavaVM* JniHelper::getJavaVM() { return javaVm; }

JNIEnv* JniHelper::getEnv() {
    if (!javaVm) {
        log("JniHelper: no Java VM");
        return nullptr;
    }
    void* env = nullptr;
    const jint status = javaVm->GetEnv(&env, JNI_VERSION_1_4);
    if (status != JNI_OK || !env) {
        log("JniHelper: this thread is not attached to the Java VM (status %d)", static_cast<int>(status));
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

void JniHelper::setClassLoader(JNIEnv* env, jobject loader) {
    if (classLoader) env->DeleteGlobalRef(classLoader);
    classLoader = nullptr;
    loadClassMethod = nullptr;
    if (!loader) return;
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    const bool usable = !clearException(env, "ClassLoader.loadClass lookup") && loadClass &&
                        env->IsInstanceOf(loader, loaderClass) == JNI_TRUE;
    env->DeleteLocalRef(loaderClass);
    if (!usable) {
        log("JniHelper: the given class loader is no java.lang.ClassLoader; classes are found with FindClass");
        return;
    }
    classLoader = env->NewGlobalRef(loader);
    loadClassMethod = loadClass;
}

jclass JniHelper::findClass(JNIEnv* env, const char* className) {
    if (!classLoader) return env->FindClass(className);
    std::string binaryName = className;
    std::replace(binaryName.begin(), binaryName.end(), '/', '.');
    jstring name = utf8ToJstring(env, binaryName);
    if (!name) return nullptr;
    auto found = static_cast<jclass>(env->CallObjectMethod(classLoader, loadClassMethod, name));
    env->DeleteLocalRef(name);
    return found;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass found = findClass(env, className);
    if (lookupFailed(env) || !found) {
        log("JniHelper: class %s not found", className);
        env->DeleteLocalRef(found);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(found, methodName, signature);
    if (lookupFailed(env) || !method) {
        log("JniHelper: %s has no static method %s%s", className, methodName, signature);
        env->DeleteLocalRef(found);
        return false;
    }
    info = {env, found, method};
    return true;
}

std::string JniHelper::jstringToUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    std::u16string units(static_cast<size_t>(std::max<jsize>(env->GetStringLength(text), 0)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units);
}

jstring JniHelper::utf8ToJstring(JNIEnv* env, const std::string& text) {
    const std::u16string units = utf8ToUtf16(text);
    if (units.size() > static_cast<size_t>(INT_MAX)) {
        log("JniHelper: a text of %zu bytes is too long for a Java string", text.size());
        return nullptr;
    }
    jstring made = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (clearException(env, "NewString")) return nullptr;
    return made;
}

bool JniHelper::clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    const std::string description = describePendingException(env);
    log("JniHelper: %s threw %s", what, description.c_str());
    return true;
}

}  // namespace engine
