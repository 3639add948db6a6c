// render_icons OUT_DIR: writes the game's icon as OUT_DIR/hicolor/NxN/apps/stuntcar.png at the
// usual sizes, for the install.
#include <cstdio>
#include <filesystem>

#include "art/app_icon.h"
#include "art/game_art.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_icons OUT_DIR\n");
    return 2;
  }
  const sc::art::GameArt art;
  const std::filesystem::path out = argv[1];
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    std::filesystem::path dir = out / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    if (!sc::WritePng(sc::art::AppIcon(size), dir / "stuntcar.png")) return 1;
  }
  return 0;
}
