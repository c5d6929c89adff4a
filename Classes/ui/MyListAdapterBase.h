#pragma once
// What every row widget of a scrolling list holds: its index in the table, the list's kind,
// a copy of its row, and the footprint (size, centre x) by which the list stacks its rows.
// A sprite without a picture of its own; its parts are children.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/nodes/Sprite.h"

class MyListAdapterBase : public engine::Sprite {
public:

    [[nodiscard]] engine::Size getSize() const { return size; }
    [[nodiscard]] float getCenterX() const { return centerX; }
    [[nodiscard]] int getRowIndex() const { return rowIndex; }
    [[nodiscard]] int getKind() const { return kind; }
    [[nodiscard]] const std::vector<std::string>& getRow() const { return row; }

protected:
    // Field `index` of the row; rows shorter than the fields a widget reads count the
    // missing fields as empty texts.
    [[nodiscard]] const std::string& field(size_t index) const;

    int rowIndex = 0;
    int kind = 0;
    std::vector<std::string> row;
    engine::Size size;
    float centerX = 0.f;

protected:
    friend struct engine::RefFactory;
    MyListAdapterBase(int index, int listKind, std::vector<std::string> fields);
};
