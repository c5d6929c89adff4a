// The game's host calls (MyUtils) through the JNI host bridge into a real JVM started in this
// process: a host class answering every method, and an older host class, loaded from another
// class folder, that lacks some methods, throws from others and returns null.

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "JniHelper.h"
#include "JniHostBridge.h"
#include "engine/platform/HostBridge.h"
#include "net/MyHttpUtils.h"
#include "net/MyUtils.h"
#include "support/EngineTestFixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The JVM handles its own SIGSEGV (null checks, safepoints) and never frees its start-up
// allocations; neither is a fault of the code under test.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }
#endif

namespace {

using engine::JniHelper;

constexpr const char* kNickname = "\u5c0f\u660e Zo\u00eb \U0001F3B5";

// What the VM printed: with its JNI checks on, every misuse of JNI (a call with an exception
// pending or unchecked, a wrong type) is reported here.
std::mutex vmOutputMutex;
std::string vmOutput;

jint JNICALL captureVmOutput(FILE*, const char* format, va_list arguments) {
    char line[2048];
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    std::lock_guard<std::mutex> lock(vmOutputMutex);
    vmOutput += line;
    return length;
}

std::string takeVmOutput() {
    std::lock_guard<std::mutex> lock(vmOutputMutex);
    return std::exchange(vmOutput, std::string());
}

// Starts the process's one JVM with the complete host class on its class path and its JNI
// checks on. The VM is left to the process's exit: a JVM cannot be started again once destroyed.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + VONARO_JNI_COMPLETE_CLASSES;
        std::string checks = "-Xcheck:jni";
        std::string printer = "vfprintf";
        JavaVMOption options[] = {{classPath.data(), nullptr},
                                  {checks.data(), nullptr},
                                  {printer.data(), reinterpret_cast<void*>(&captureVmOutput)}};
        JavaVMInitArgs arguments{};
        arguments.version = JNI_VERSION_1_8;
        arguments.nOptions = 3;
        arguments.options = options;
        JavaVM* vm = nullptr;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&vm, &env, &arguments), JNI_OK);
        JniHelper::setJavaVM(vm);
    }
};

const ::testing::Environment* const jvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

}  // namespace

class JniBridgeTest : public EngineTestFixture {
protected:
    void SetUp() override {
        EngineTestFixture::SetUp();
        env = JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        takeVmOutput();
        engine::HostBridge::install(std::make_unique<engine::JniHostBridge>());
    }

    void TearDown() override {
        EXPECT_FALSE(env->ExceptionCheck()) << "an exception was left pending";
        env->ExceptionClear();
        const std::string printed = takeVmOutput();
        EXPECT_EQ(printed.find("WARNING"), std::string::npos) << "the JVM's JNI checks complained:\n" << printed;
        JniHelper::setClassLoader(env, nullptr);
        engine::HostBridge::install(nullptr);
        EngineTestFixture::TearDown();
    }

    // Host classes come from this class folder from now on, through a loader of their own
    // that does not ask the system class path first.
    void loadHostClassesFrom(const std::string& folder) {
        jclass urlClass = env->FindClass("java/net/URL");
        jstring address = env->NewStringUTF(("file:" + folder + "/").c_str());
        jobject url = env->NewObject(urlClass, env->GetMethodID(urlClass, "<init>", "(Ljava/lang/String;)V"), address);
        jobjectArray urls = env->NewObjectArray(1, urlClass, url);
        jclass loaderClass = env->FindClass("java/net/URLClassLoader");
        jmethodID make = env->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;Ljava/lang/ClassLoader;)V");
        jobject loader = env->NewObject(loaderClass, make, urls, nullptr);
        ASSERT_FALSE(env->ExceptionCheck());
        JniHelper::setClassLoader(env, loader);
        for (jobject local : {static_cast<jobject>(urlClass), static_cast<jobject>(address), url,
                              static_cast<jobject>(urls), static_cast<jobject>(loaderClass), loader})
            env->DeleteLocalRef(local);
    }

    // A static probe of the host class that the bridge would find.
    jint intProbe(const char* method) {
        engine::JniMethodInfo info;
        if (!JniHelper::getStaticMethodInfo(info, engine::JniHostBridge::kHostClass, method, "()I")) return -1;
        const jint value = env->CallStaticIntMethod(info.classID, info.methodID);
        EXPECT_FALSE(env->ExceptionCheck()) << method;
        env->DeleteLocalRef(info.classID);
        return value;
    }
    std::string textProbe(const char* method) {
        engine::JniMethodInfo info;
        if (!JniHelper::getStaticMethodInfo(info, engine::JniHostBridge::kHostClass, method, "()Ljava/lang/String;"))
            return "(no probe)";
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(info.classID, info.methodID));
        EXPECT_FALSE(env->ExceptionCheck()) << method;
        std::string utf8 = JniHelper::jstringToUtf8(env, text);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(info.classID);
        return utf8;
    }
    std::vector<jint> receivedResults() {
        engine::JniMethodInfo info;
        if (!JniHelper::getStaticMethodInfo(info, engine::JniHostBridge::kHostClass, "receivedResults", "()[I"))
            return {};
        auto array = static_cast<jintArray>(env->CallStaticObjectMethod(info.classID, info.methodID));
        EXPECT_FALSE(env->ExceptionCheck());
        std::vector<jint> values(array ? static_cast<size_t>(env->GetArrayLength(array)) : 0);
        if (array) env->GetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
        env->DeleteLocalRef(array);
        env->DeleteLocalRef(info.classID);
        return values;
    }
    bool everythingHandedAcrossIsCollectable() {
        engine::JniMethodInfo info;
        if (!JniHelper::getStaticMethodInfo(info, engine::JniHostBridge::kHostClass,
                                            "everythingHandedAcrossIsCollectable", "()Z"))
            return false;
        const bool collectable = env->CallStaticBooleanMethod(info.classID, info.methodID) == JNI_TRUE;
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(info.classID);
        return collectable;
    }

    const MyUtils& utils = *MyUtils::shareMyUtils();
    JNIEnv* env = nullptr;
};

TEST_F(JniBridgeTest, EveryAnswerOfTheHostArrivesConverted) {
    EXPECT_TRUE(utils.isConnected());
    EXPECT_EQ(utils.j_getSelfUid(), 4817263);
    EXPECT_EQ(utils.j_getSelfQexCoin(), -1250);
    EXPECT_EQ(utils.j_getSelfNickname(), kNickname);
    std::string signature;
    for (int i = 0; i < 64; ++i) signature += "ab";
    EXPECT_EQ(utils.j_getHostAssertion(), "v1.4817263.1767571200." + signature);
    EXPECT_EQ(utils.j_getAvatarUrl(4817263), "http://avatars.test/head?uid=4817263");
    EXPECT_EQ(utils.j_getStringRes(), "\u65e0\u6cd5\u8fde\u63a5");

    const std::string friends = utils.j_getFriendList();
    const std::vector<std::string> records = MyHttpUtils::split(friends, "#");
    ASSERT_EQ(records.size(), 400u);
    EXPECT_EQ(records.front(), "100000|\u670b\u53cb0|http://avatars.test/head?uid=100000|1");
    EXPECT_EQ(records.back(), "100399|\u670b\u53cb399|http://avatars.test/head?uid=100399|1");

    // Text answers are logged whole behind ">>>".
    EXPECT_TRUE(logContains(std::string(">>>") + kNickname));
    EXPECT_TRUE(logContains(">>>http://avatars.test/head?uid=4817263"));
    EXPECT_TRUE(logContains(">>>" + friends));
}

TEST_F(JniBridgeTest, WhatTheGameHandsOverArrivesIntact) {
    EXPECT_EQ(utils.j_sendRequest("100007"), 7);
    EXPECT_EQ(textProbe("requestedId"), "100007");
    EXPECT_EQ(utils.j_sendInvite(kNickname), 1);
    EXPECT_EQ(textProbe("invitedId"), kNickname);

    utils.j_onGameFinish({987654, 321, 4, 3, 2, 1});
    const std::vector<jint> results = receivedResults();
    ASSERT_EQ(results.size(), 6u);
    const jint expected[] = {987654, 321, 4, 3, 2, 1};
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], expected[i]) << "result " << i;

    const jint before = intProbe("pauseBacks");
    utils.j_onPauseBack();
    EXPECT_EQ(intProbe("pauseBacks"), before + 1);
}

TEST_F(JniBridgeTest, NoReferenceToWhatCrossedTheBridgeIsKept) {
    const jint trackedBefore = intProbe("trackedCount");
    for (int round = 0; round < 3; ++round) {
        utils.j_getSelfNickname();
        utils.j_getAvatarUrl(round);
        utils.j_getStringRes();
        utils.j_getFriendList();
        utils.j_sendRequest("1");
        utils.j_sendInvite("2");
        utils.j_onGameFinish({1, 2, 3, 4, 5, 6});
    }
    EXPECT_EQ(intProbe("trackedCount"), trackedBefore + 21);
    EXPECT_TRUE(everythingHandedAcrossIsCollectable())
        << "a string or array handed across is still referenced by the native side";
}

TEST_F(JniBridgeTest, AHostLackingMethodsGetsNeutralResultsAndNoPendingException) {
    ASSERT_NO_FATAL_FAILURE(loadHostClassesFrom(VONARO_JNI_PARTIAL_CLASSES));
    ASSERT_EQ(utils.j_getSelfQexCoin(), 55) << "the older host class is not the one in use";

    struct Case {
        const char* what;
        std::function<bool()> neutral;
    };
    const Case cases[] = {
        {"isConnected missing", [&] { return !utils.isConnected(); }},
        {"getSelfUid of another signature", [&] { return utils.j_getSelfUid() == 0; }},
        {"getSelfNickname missing", [&] { return utils.j_getSelfNickname().empty(); }},
        {"getHostAssertion missing", [&] { return utils.j_getHostAssertion().empty(); }},
        {"getAvatarUrl answers null", [&] { return utils.j_getAvatarUrl(5).empty(); }},
        {"getStringRes throws", [&] { return utils.j_getStringRes().empty(); }},
        {"getFriendIds missing", [&] { return utils.j_getFriendList().empty(); }},
        {"sendFriendRequest missing", [&] { return utils.j_sendRequest("100001") == 0; }},
        {"recommandMyAppToFriend throws", [&] { return utils.j_sendInvite("100001") == 0; }},
        {"onGameFinish missing", [&] { utils.j_onGameFinish({1, 2, 3, 4, 5, 6}); return true; }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.neutral()) << c.what;
        EXPECT_FALSE(env->ExceptionCheck()) << c.what << " left an exception pending";
        env->ExceptionClear();
    }
    utils.j_onPauseBack();
    EXPECT_EQ(intProbe("pauseBacks"), 1) << "the methods the older host has are still called";

    EXPECT_TRUE(logContains("com/qex/TestlirvaActivity has no static method getFriendIds()Ljava/lang/String;"));
    EXPECT_TRUE(logContains("getStringRes threw java.lang.IllegalStateException: no resources yet"));
}

TEST_F(JniBridgeTest, WithoutTheHostClassEveryAnswerIsNeutral) {
    ASSERT_NO_FATAL_FAILURE(loadHostClassesFrom(VONARO_JNI_PARTIAL_CLASSES "/missing"));
    EXPECT_FALSE(utils.isConnected());
    EXPECT_EQ(utils.j_getSelfQexCoin(), 0);
    EXPECT_EQ(utils.j_getFriendList(), "");
    EXPECT_TRUE(logContains("class com/qex/TestlirvaActivity not found"));
    EXPECT_TRUE(logContains(">>>"));  // the empty text is still logged
}

TEST_F(JniBridgeTest, AnObjectThatIsNoClassLoaderLeavesTheLookupAsItWas) {
    jstring notALoader = env->NewStringUTF("loader");
    JniHelper::setClassLoader(env, notALoader);
    env->DeleteLocalRef(notALoader);
    EXPECT_TRUE(logContains("no java.lang.ClassLoader"));
    EXPECT_EQ(utils.j_getSelfQexCoin(), -1250) << "the complete host class is still found";
}

TEST_F(JniBridgeTest, AThreadWithoutJniEnvironmentGetsNeutralResults) {
    bool connected = true;
    int uid = -1;
    std::string nickname = "unset";
    std::thread outsider([&] {
        connected = utils.isConnected();
        uid = utils.j_getSelfUid();
        nickname = utils.j_getSelfNickname();
    });
    outsider.join();
    EXPECT_FALSE(connected);
    EXPECT_EQ(uid, 0);
    EXPECT_EQ(nickname, "");
    EXPECT_TRUE(logContains("not attached to the Java VM"));
}

TEST(JniTextTest, TextsCrossTheBridgeAsRealUtf8) {
    JNIEnv* env = JniHelper::getEnv();
    ASSERT_NE(env, nullptr);
    // A character outside the basic plane, an embedded NUL, and a malformed byte.
    const std::string text = std::string("a\U0001F600b") + '\0' + "c";
    jstring made = JniHelper::utf8ToJstring(env, text);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(env->GetStringLength(made), 6);  // a, two surrogates, b, NUL, c
    EXPECT_EQ(JniHelper::jstringToUtf8(env, made), text);
    env->DeleteLocalRef(made);

    jstring repaired = JniHelper::utf8ToJstring(env, "x\xC3y");
    EXPECT_EQ(JniHelper::jstringToUtf8(env, repaired), "x\uFFFDy");
    env->DeleteLocalRef(repaired);
    EXPECT_EQ(JniHelper::jstringToUtf8(env, nullptr), "");
}
