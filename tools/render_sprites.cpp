// Writes every generated sprite as a PNG, plus a labelled contact sheet of all of them.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "art/game_art.h"
#include "platform/raster/font.h"
#include "platform/raster/palette.h"
#include "platform/raster/shapes.h"
#include "platform/raster/sprites.h"

namespace {

constexpr int kSheetWidth = 1700;
constexpr int kGap = 24;
constexpr int kLabelHeight = 26;

// Lays the sprites out in rows, left to right, in two passes: the first only records positions,
// because the image needs its final height before anything can be drawn on it.
sc::Image ContactSheet(const sc::Font& label) {
  struct Placed {
    std::string name;
    int x, y;
  };
  std::vector<Placed> placed;
  int x = kGap, y = kGap, rowHeight = 0;
  for (const std::string& name : sc::sprites::Names()) {
    const sc::Image& s = sc::sprites::Get(name);
    // The wider of sprite and label sets the cell, so a long name under a narrow sprite can't run
    // into its neighbour.
    int cellW = std::max(s.width, static_cast<int>(label.MeasureWidth(name)));
    // At x = 1500 a 200-wide cell would need 1724 > 1700, so it wraps. The x > kGap test keeps a
    // cell too wide for any row from leaving an empty row above it.
    if (x + cellW + kGap > kSheetWidth && x > kGap) {
      x = kGap;
      y += rowHeight + kLabelHeight + kGap;
      rowHeight = 0;
    }
    placed.push_back({name, x, y});
    x += cellW + kGap;
    rowHeight = std::max(rowHeight, s.height);
  }
  // y is still the top of the last row, whose height the loop never added.
  sc::Image sheet(kSheetWidth, y + rowHeight + kLabelHeight + kGap);
  sc::Fill(sheet, sc::RoundRect({0, 0, static_cast<float>(sheet.width), static_cast<float>(sheet.height)}, 0), sc::palette::Backdrop);
  for (const Placed& p : placed) {
    const sc::Image& s = sc::sprites::Get(p.name);
    // A faint frame shows each sprite's bounds, so centring and margins can be judged.
    sc::Fill(sheet, sc::RoundRectBorder({p.x - 1.0f, p.y - 1.0f, s.width + 2.0f, s.height + 2.0f}, 0, 1), sc::palette::PanelBorder);
    sc::Composite(sheet, s, p.x, p.y);
    // The label follows its own sprite's height, not the row's tallest.
    sc::DrawText(sheet, label, static_cast<float>(p.x), static_cast<float>(p.y + s.height) + label.Ascent() + 6, p.name,
                 sc::palette::TextSecondary);
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws every sprite of the game into a folder, with a contact sheet."};
  std::filesystem::path out = "sprites";
  app.add_option("--out", out, "folder for the PNG files");
  CLI11_PARSE(app, argc, argv);

  const sc::art::GameArt art;
  std::filesystem::create_directories(out);
  // The first failed write ends the run with 1; PNGs already written stay.
  for (const std::string& name : sc::sprites::Names())
    if (!sc::WritePng(sc::sprites::Get(name), out / (name + ".png"))) return 1;

  const sc::Font* label = sc::FontLibrary::GetOrCreate().Get(sc::FontFace::Sans, 16);
  if (!label) return 1;
  if (!sc::WritePng(ContactSheet(*label), out / "contact_sheet.png")) return 1;
  std::printf("wrote %zu sprites and contact_sheet.png to %s\n", sc::sprites::Names().size(), out.c_str());
  return 0;
}
