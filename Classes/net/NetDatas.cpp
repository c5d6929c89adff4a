#include "net/NetDatas.h"

std::atomic<int> NetDatas::retValue{0};
std::atomic<int> NetDatas::currState{0};
std::atomic<int> NetDatas::cancleFlag{0};
