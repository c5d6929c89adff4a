#include "SystemTexts.h"

namespace vonaro::server {

const std::vector<std::string_view>& SystemTexts::all() {
    static const std::vector<std::string_view> texts = {
        "总分",                                // 0 caption before a score (user panel, list rows)
        "今日得分",                            // 1 second caption in list rows
        "排行榜",                              // 2
        "好友",                                // 3
        "开始游戏",                            // 4
        "帮助",                                // 5
        "这首歌还没有下载，现在下载吗？",      // 6 offer to download a song
        "这首歌只下载了一部分，继续下载吗？",  // 7 offer to finish a download
        "正在下载",                            // 8
        "下载完成",                            // 9
        "正在连接服务器",                      // 10
        "无法连接服务器",                      // 11
        "今日排行",                            // 12
        "总排行",                              // 13
        "网络连接失败，请重试。",              // 14 retry dialog and failure toast
        "正在下载歌曲，要停止下载吗？",        // 15 stop the running download
        "最高分",                              // 16
        "最大连击",                            // 17
        "最少失误",                            // 18
        "好友请求已发送",                      // 19 toast after a friend request
        "邀请已发送",                          // 20 toast after an invitation
        "推荐好友",                            // 21
        "邀请好友",                            // 22
        "还没有好友在玩这个游戏",              // 23 empty friend list
        "查看详情",                            // 24
        "加载更多",                            // 25
        "暂无歌曲",                            // 26
        "挑战失败",                            // 27
        "挑战成功",                            // 28
        "没有可以邀请的好友",                  // 29 nobody to invite
        "排行榜暂时没有成绩",                  // 30 empty rank list
        "歌曲下载后可离线游戏",                // 31
        "设置",                                // 32 settings screen: title
        "音乐音量",                            // 33 music volume
        "音效音量",                            // 34 effects volume
        "音频延迟",                            // 35 audio offset
        "键盘按键",                            // 36 desktop keys
        "全屏",                                // 37 full screen
        "开",                                  // 38 on
        "关",                                  // 39 off
        "节拍校准",                            // 40 calibration screen: title
        "跟着节拍点击屏幕任意位置",            // 41 tap along with the beat
        "点击次数",                            // 42 taps so far
        "建议延迟",                            // 43 proposed offset
        "波动",                                // 44 spread of the taps
        "毫秒",                                // 45 milliseconds
        "继续点击可更精确",                    // 46 tapping on refines it
        "暂时没有推荐的玩家",                  // 47 nobody to recommend
        "存储空间不足，无法下载歌曲。请清理空间后重试。",  // 48 download refused: the disk is too full
        "游戏服务器没有回应。请检查网络和服务器地址后点击重试。服务器地址：",  // 49 game server failed; the address follows
    };
    return texts;
}

}  // namespace vonaro::server
