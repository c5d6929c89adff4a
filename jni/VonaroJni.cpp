// JNI entry points of libvonaro.so. The host's Java class com.qex.vonaro.VonaroNative declares
// them as static native methods; each is a thin wrapper over GameHost, which the desktop and
// headless hosts call too (docs/host-interface.md lists names and signatures). All run on the
// host's rendering thread. Loading the library keeps the VM and installs the JNI host bridge,
// through which the game calls the host activity's static methods.

#include <jni.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "JniHelper.h"
#include "JniHostBridge.h"
#include "app/GameHost.h"
#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "ground/MusicLock.h"
#include "replay/FrameStepClock.h"

namespace {

// The host's measured frame lengths reach the game in whole ticks, the rest carried, as in
// the desktop host: the game's clock keeps to the host's and a replay stores each step in a
// byte. A stall longer than this is cut to it, except while a song plays (the game then
// catches up with the music in sub-steps).
constexpr double kLongestFrameSeconds = 0.25;
FrameStepClock frameClock{kLongestFrameSeconds};

// The touches of parallel arrays (ids, view x, view y); the shortest array bounds the count.
std::vector<engine::TouchPoint> readTouches(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys) {
    std::vector<engine::TouchPoint> points;
    if (!ids || !xs || !ys) {
        engine::log("JNI: touches without ids or coordinates ignored");
        return points;
    }
    const jsize count = std::min({env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys)});
    std::vector<jint> idValues(static_cast<size_t>(count));
    std::vector<jfloat> xValues(static_cast<size_t>(count)), yValues(static_cast<size_t>(count));
    env->GetIntArrayRegion(ids, 0, count, idValues.data());
    env->GetFloatArrayRegion(xs, 0, count, xValues.data());
    env->GetFloatArrayRegion(ys, 0, count, yValues.data());
    points.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < idValues.size(); ++i) points.push_back({idValues[i], {xValues[i], yValues[i]}});
    return points;
}

// How long ago a motion event of `eventTimeMs` happened: Android's event times are
// milliseconds of the monotonic clock (SystemClock.uptimeMillis). 0 or less: unknown.
double secondsAgo(jlong eventTimeMs) {
    if (eventTimeMs <= 0) return GameHost::kUnknownTime;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return std::max(0.0, (nowMs - static_cast<double>(eventTimeMs)) / 1000.0);
}

void deliver(engine::TouchPhase phase, JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys, jlong eventTimeMs) {
    const std::vector<engine::TouchPoint> points = readTouches(env, ids, xs, ys);
    if (!points.empty()) GameHost::touches(phase, points, secondsAgo(eventTimeMs));
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    engine::HostBridge::install(std::make_unique<engine::JniHostBridge>());
    engine::installImageCodecs();
    engine::installTtfText();
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeInit(JNIEnv*, jclass, jint width, jint height) {
    GameHost::rendererInit(width, height);
    engine::Director::getInstance()->setSubStepSeconds(GameHost::kSubStepSeconds);
}

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeRender(JNIEnv*, jclass, jfloat seconds) {
    GameHost::frame(frameClock.step(seconds, MusicLock::instance().locked()));
}

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeTouchesBegin(JNIEnv* env, jclass, jintArray ids,
                                                                           jfloatArray xs, jfloatArray ys, jlong eventTimeMs) {
    deliver(engine::TouchPhase::Began, env, ids, xs, ys, eventTimeMs);
}

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids,
                                                                          jfloatArray xs, jfloatArray ys, jlong eventTimeMs) {
    deliver(engine::TouchPhase::Moved, env, ids, xs, ys, eventTimeMs);
}

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeTouchesEnd(JNIEnv* env, jclass, jintArray ids,
                                                                         jfloatArray xs, jfloatArray ys, jlong eventTimeMs) {
    deliver(engine::TouchPhase::Ended, env, ids, xs, ys, eventTimeMs);
}

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeTouchesCancel(JNIEnv* env, jclass, jintArray ids,
                                                                            jfloatArray xs, jfloatArray ys, jlong eventTimeMs) {
    deliver(engine::TouchPhase::Cancelled, env, ids, xs, ys, eventTimeMs);
}

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeBackKey(JNIEnv*, jclass) { GameHost::backKey(); }

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeOnPause(JNIEnv*, jclass) { GameHost::pause(); }

JNIEXPORT void JNICALL Java_com_qex_vonaro_VonaroNative_nativeOnResume(JNIEnv*, jclass) { GameHost::resume(); }

JNIEXPORT jboolean JNICALL Java_com_qex_vonaro_VonaroNative_nativeIsEnded(JNIEnv*, jclass) {
    return GameHost::isEnded() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
