#pragma once
// What a scrolling list shows, and so its layout and row widget: values 0 to 2 are lists of
// players (list layout, MyListAdapter rows with a button), 3 and 4 are tables of plain text
// cells (table layout, MyListAdapter2 rows). Any other value builds no rows.

enum ListType : int {
    LIST_FRIENDS = 0,
    LIST_RECOMMEND = 1,
    LIST_INVITE = 2,
    TABLE_FRIEND_SONGS = 3,
    TABLE_RANK = 4,
};

// Kinds shown in the list layout, whose rows forward their button's tap.
constexpr bool isListLayout(int kind) { return kind >= LIST_FRIENDS && kind <= LIST_INVITE; }
// Kinds shown in the table layout.
constexpr bool isTableLayout(int kind) { return kind == TABLE_FRIEND_SONGS || kind == TABLE_RANK; }
