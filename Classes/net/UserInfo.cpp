#include "net/UserInfo.h"

StringTable UserInfo::userInfo;
