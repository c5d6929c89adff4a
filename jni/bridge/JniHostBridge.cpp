#include "JniHostBridge.h"

#include "JniHelper.h"

namespace engine {
namespace {

// Finds the host method and runs `call` on it; the neutral result when the method is missing
// or throws. The class reference is released afterwards.
template <class Result, class Call>
Result callHost(const char* method, const char* signature, Result neutral, Call call) {
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, JniHostBridge::kHostClass, method, signature)) return neutral;
    Result result = call(info);
    if (JniHelper::clearException(info.env, method)) result = neutral;
    info.env->DeleteLocalRef(info.classID);
    return result;
}

// The text a host method returned, its string released; empty when the method threw (the
// exception stays pending for callHost to report).
std::string takeText(JNIEnv* env, jobject object) {
    auto text = static_cast<jstring>(object);
    std::string utf8 = env->ExceptionCheck() ? std::string() : JniHelper::jstringToUtf8(env, text);
    env->DeleteLocalRef(text);
    return utf8;
}

std::string textCall(const char* method, const char* signature) {
    return callHost(method, signature, std::string(), [](const JniMethodInfo& info) {
        return takeText(info.env, info.env->CallStaticObjectMethod(info.classID, info.methodID));
    });
}

int intCall(const char* method) {
    return callHost(method, "()I", 0, [](const JniMethodInfo& info) {
        return static_cast<int>(info.env->CallStaticIntMethod(info.classID, info.methodID));
    });
}

// A "(Ljava/lang/String;)I" method with `text` as its argument.
int intCallWithText(const char* method, const std::string& text) {
    return callHost(method, "(Ljava/lang/String;)I", 0, [&text](const JniMethodInfo& info) {
        jstring argument = JniHelper::utf8ToJstring(info.env, text);
        if (!argument) return 0;
        const jint status = info.env->CallStaticIntMethod(info.classID, info.methodID, argument);
        info.env->DeleteLocalRef(argument);
        return static_cast<int>(status);
    });
}

}  // namespace

bool JniHostBridge::isConnected() {
    return callHost("isConnected", "()Z", false, [](const JniMethodInfo& info) {
        return info.env->CallStaticBooleanMethod(info.classID, info.methodID) == JNI_TRUE;
    });
}

int JniHostBridge::selfUid() { return intCall("getSelfUid"); }

int JniHostBridge::selfCoins() { return intCall("getSelfQexCoin"); }

std::string JniHostBridge::selfNickname() { return textCall("getSelfNickname", "()Ljava/lang/String;"); }

std::string JniHostBridge::hostAssertion() { return textCall("getHostAssertion", "()Ljava/lang/String;"); }

std::string JniHostBridge::avatarUrl(int uid) {
    return callHost("getAvatarUrl", "(I)Ljava/lang/String;", std::string(), [uid](const JniMethodInfo& info) {
        return takeText(info.env, info.env->CallStaticObjectMethod(info.classID, info.methodID, static_cast<jint>(uid)));
    });
}

std::string JniHostBridge::connectionFailedText() { return textCall("getStringRes", "()Ljava/lang/String;"); }

std::string JniHostBridge::friendList() { return textCall("getFriendIds", "()Ljava/lang/String;"); }

int JniHostBridge::sendFriendRequest(const std::string& id) { return intCallWithText("sendFriendRequest", id); }

int JniHostBridge::sendInvitation(const std::string& id) { return intCallWithText("recommandMyAppToFriend", id); }

void JniHostBridge::gameFinished(const GameResults& results) {
    callHost("onGameFinish", "([I)V", false, [&results](const JniMethodInfo& info) {
        constexpr auto count = static_cast<jsize>(kGameResultCount);
        jintArray values = info.env->NewIntArray(count);
        if (!values) return false;
        jint elements[kGameResultCount];
        for (size_t i = 0; i < kGameResultCount; ++i) elements[i] = results[i];
        info.env->SetIntArrayRegion(values, 0, count, elements);
        info.env->CallStaticVoidMethod(info.classID, info.methodID, values);
        info.env->DeleteLocalRef(values);
        return true;
    });
}

void JniHostBridge::pausedGameLeft() {
    callHost("onPauseBack", "()V", false, [](const JniMethodInfo& info) {
        info.env->CallStaticVoidMethod(info.classID, info.methodID);
        return true;
    });
}

}  // namespace engine
