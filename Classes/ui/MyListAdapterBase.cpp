#include "ui/MyListAdapterBase.h"

#include <utility>

MyListAdapterBase::MyListAdapterBase(int index, int listKind, std::vector<std::string> fields)
    : rowIndex(index), kind(listKind), row(std::move(fields)) {}

const std::string& MyListAdapterBase::field(size_t index) const {
    static const std::string empty;
    return index < row.size() ? row[index] : empty;
}
