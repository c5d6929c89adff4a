#include "play/GameScene.h"

StringTable GameScene::songData;
GameDataTable GameScene::datas;
std::string GameScene::musicPath;
std::string GameScene::dataPath;
std::optional<GameScene::PlayResult> GameScene::lastResult_;
