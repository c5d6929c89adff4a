// The JNI entry points of libvonaro.so, driven by a real JVM through the Java class and
// signatures that docs/host-interface.md gives: launch, pause and resume, a second renderer
// initialisation and touches in view pixels.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/EmulatedCommand.h"
#include "support/GameTestFixture.h"

namespace {

constexpr const char* kLibrary = VONARO_BINARY_DIR "/jni/libvonaro.so";

// The host side: the native declarations of the interface and a scripted session. The start
// button of the main menu is at design (390, 200): view (780, 560) on a 1600 x 960 surface.
// This host reports no connection, so after 10 s the main menu offers retry or quit; quit, at
// design (500, 200), is view (1000, 560).
constexpr const char* kHostSource = R"java(
package com.qex.vonaro;

public final class VonaroNative {
    public static native void nativeInit(int width, int height);
    public static native void nativeRender(float seconds);
    public static native void nativeTouchesBegin(int[] ids, float[] xs, float[] ys, long eventTimeMs);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys, long eventTimeMs);
    public static native void nativeTouchesEnd(int[] ids, float[] xs, float[] ys, long eventTimeMs);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys, long eventTimeMs);
    public static native void nativeBackKey();
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native boolean nativeIsEnded();

    static void step(int frames) {
        for (int i = 0; i < frames; ++i) nativeRender(1f / 60);
    }

    public static void main(String[] args) {
        System.load(args[0]);
        nativeInit(1600, 960);
        step(5);
        nativeOnPause();
        step(3);
        nativeOnResume();
        nativeInit(1600, 960);
        step(2);
        // The start button waits with the rest while the host reports no connection.
        int[] id = {7};
        nativeTouchesBegin(id, new float[] {780f}, new float[] {560f}, 0L);
        nativeTouchesMove(id, new float[] {781f}, new float[] {561f}, 0L);
        nativeTouchesEnd(id, new float[] {781f}, new float[] {561f}, 0L);
        nativeTouchesCancel(null, null, null, 0L);
        step(2);
        System.out.println("after start: " + nativeIsEnded());
        // After 10 s without a connection the retry-or-quit dialog shows; its quit button
        // is at design (500, 200).
        step(11 * 60);
        int[] quit = {8};
        nativeTouchesBegin(quit, new float[] {1000f}, new float[] {560f}, 0L);
        nativeTouchesEnd(quit, new float[] {1000f}, new float[] {560f}, 0L);
        step(2);
        System.out.println("after quit: " + nativeIsEnded());
    }
}
)java";

// In a sanitized build the library needs the sanitizer runtimes loaded before the JVM; the
// JVM itself neither frees everything nor leaves SIGSEGV to them.
std::string sanitizerPrefix() {
#if defined(__SANITIZE_ADDRESS__)
    return "LD_PRELOAD=\"$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)\" "
           "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1 ";
#else
    return "";
#endif
}

bool javaAvailable() { return std::system("command -v java > /dev/null 2>&1") == 0; }

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
    return output;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace

class JniTest : public GameTestFixture {};

TEST_F(JniTest, AJavaHostDrivesTheGameThroughTheDocumentedEntries) {
    if (!std::filesystem::exists(kLibrary)) GTEST_SKIP() << kLibrary << " is not built";
    if (!javaAvailable()) GTEST_SKIP() << "no java on this machine";
    if (testsupport::underEmulator())
        GTEST_SKIP() << "libvonaro.so is built for another processor than the machine's java; it needs a JVM of its own";

    const std::string source = cacheDir() + "VonaroNative.java";
    std::ofstream(source) << kHostSource;
    const std::string output = run(sanitizerPrefix() + "VONARO_AUDIO=null VONARO_CACHE_DIR='" + cacheDir() + "' VONARO_DATA_DIR='" +
                                   dataDir() + "' VONARO_RESOURCES='" VONARO_TEST_RESOURCES "' java '" + source +
                                   "' '" + kLibrary + "' 2>&1");

    EXPECT_EQ(occurrences(output, "============main menu================"), 1u) << output;
    EXPECT_NE(output.find("touches without ids or coordinates ignored"), std::string::npos) << output;
    EXPECT_NE(output.find("after start: false"), std::string::npos) << output;
    EXPECT_NE(output.find("after quit: true"), std::string::npos)
        << "the tap did not reach the dialog's quit button:\n" << output;
}
