#include "play/PlayPause.h"

#include "engine/actions/ActionManager.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/platform/AudioEngine.h"
#include "ground/MusicLock.h"

void PlayPause::pause(bool timersToo) {
    engine::Director* director = engine::Director::getInstance();
    pausedActions = director->getActionManager()->pauseAllRunningActions();
    engine::AudioEngine::instance().pauseBackgroundMusic();
    MusicLock::instance().pause();
    if (timersToo) pausedTimers = director->getScheduler()->pauseAllTargets();
}

void PlayPause::resume() {
    engine::Director* director = engine::Director::getInstance();
    director->getActionManager()->resumeTargets(pausedActions);
    pausedActions.clear();
    engine::AudioEngine::instance().resumeBackgroundMusic();
    MusicLock::instance().resume();
    // Only filled when timers were paused too.
    director->getScheduler()->resumeTargets(pausedTimers);
    pausedTimers.clear();
}

void PlayPause::clear() {
    pausedActions.clear();
    pausedTimers.clear();
}
