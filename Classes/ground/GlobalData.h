#pragma once
// Process-wide values shared by every screen: the panel-variant switch, the display texts the
// game server supplies, the text the response parser cuts out of answers, and the transfer
// library's share handle that lets every download reuse resolved host names. A holder of
// static members only; everything starts empty or zero and lives until the process ends.

#include <string>

#include "ground/StringTable.h"

class GlobalData {
public:
    GlobalData() = delete;

    // DNS-cache lifetime of every download that shares the handle.
    static constexpr long kDnsCacheTimeoutSeconds = 300;

    // 0: the plain pause and result panels; 1: the host-integrated ones; other values: none.
    static int useSDK;
    // Display texts: row i, field 1 is text number i. Rows are only ever appended.
    static StringTable zh_cn;
    // Learnt by the response parser from one answer and cut out of every other.
    static std::string emptyStr;
    // The transfer library's share handle (CURLSH*), created by the first setShareHandle.
    static void* share_handle;

    // Text number `index`, or an empty text when the table has no such row or the row has
    // no text field. Never reads past the table.
    static const std::string& text(int index);

    // Prepares a transfer (a libcurl easy handle) that is about to download: creates the share
    // handle on first use, attaches it and sets the DNS-cache timeout to 300 s. Called on the
    // download thread; the first-use creation is guarded, so overlapping downloads still make
    // exactly one handle. A null transfer is logged and ignored.
    static void setShareHandle(void* transfer);
};

// Pictures of the count-down before a song starts, step 0 to 3.
extern const char countDowns[4][20];
// Sounds of the play screen; entry 1 is the tick played for every accepted touch, the only
// entry the game reads (entry 0 names no sound).
extern const char audios[2][100];
