#pragma once
// Brings drawing back after the graphics context was lost and made again (a second renderer
// initialisation): the attached Renderer forgets its device copies (a new generation starts),
// every cached picture is read again from its file, and the notification
// "event_come_to_foreground" is posted with no object. Render thread.

namespace engine {

constexpr const char* kComeToForegroundNotification = "event_come_to_foreground";

void restoreGraphicsContext();

}  // namespace engine
