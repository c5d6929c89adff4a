#pragma once
// The combo display: the sign picture and up to three digit pictures of a chain's length,
// laid out right of the sign around the display's origin. Counts above 999 show 999 (the
// display has three digits); the play screen fades and replaces it.

#include <string>

#include "engine/nodes/Sprite.h"

class Combo : public engine::Sprite {
public:
    static constexpr int kMaxShown = 999;
    static constexpr const char* kSignPicture = "score-x.png";
    // The picture of one digit (0 to 9).
    static std::string digitPicture(int digit) { return "score-" + std::to_string(digit) + ".png"; }

    // Null (logged) when a picture is missing.
    static engine::RefPtr<Combo> create(int count);

    bool init() override;
    // The number the display shows (the count clamped to 0 to 999).
    [[nodiscard]] int getShownCount() const { return shown; }

private:
    bool addPicture(const char* picture, float x);
    int shown;

protected:
    friend struct engine::RefFactory;
    explicit Combo(int count);
};
