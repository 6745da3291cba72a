// Writes the example scene: harbour.tarn, the sea floor of a small harbour
// (a shelving bay with a dredged channel, a basin at the quays, a breakwater,
// shoals and sand waves) as a 600 x 500 grid of 2 m cells, and harbour.clut,
// a colour table for its depths and the land around it, also written as
// default.clut, which the program started in that folder colours by.
//
//     make_harbour <folder>

#include "engine/texture/Clut.h"
#include "objects/terrain/Tarn.h"

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

const int cols = 600, rows = 500;
const double cell = 2.0;                          // metres
const double originX = 452000, originY = 5712000; // a UTM position
const double originZ = -40;                       // below the deepest water

double gauss(double d, double width) { return std::exp(-(d * d) / (width * width)); }

// Height of the sea floor (negative down) at metres (x, y) from the grid's
// south-west corner.
double floorHeight(double x, double y)
{
    const double w = cols * cell, h = rows * cell;
    // The bay shelves from 13 m in the south to the shore in the north.
    double z = -13 + 15 * std::pow(y / h, 1.6);
    // Land along the northern edge, rising behind the shore.
    if (z > 0) z = std::min(6.0, z * 1.8);
    // The dredged channel: 120 m wide and 16 m deep, bending towards the basin.
    double channelX = 0.42 * w + 0.18 * w * std::pow(y / h, 2);
    double across = std::fabs(x - channelX);
    double channel = -16 + 0.5 * (y / h);
    if (y < 0.8 * h) {
        double edge = 60, side = 25; // flat bottom, then its slopes
        double depthShare = across < edge ? 1 : std::max(0.0, 1 - (across - edge) / side);
        z = std::min(z, z + (channel - z) * depthShare);
    }
    // The basin before the quays, dredged to 14 m.
    if (x > 0.55 * w && x < 0.92 * w && y > 0.66 * h && y < 0.86 * h) z = std::min(z, -14.0);
    // The quay walls north of the basin.
    if (x > 0.55 * w && x < 0.92 * w && y >= 0.86 * h) z = 3.5;
    // A breakwater from the western shore, with its head at the channel.
    double bx = x / w, by = y / h;
    if (bx < 0.36 && std::fabs(by - (0.62 + 0.08 * bx)) < 0.012) z = 4;
    // Shoals: a sand bank in the west, a bar across the eastern approach.
    z = std::max(z, -1.5 - 12 * (1 - gauss(std::hypot((x - 0.18 * w) * 0.6, y - 0.35 * h), 110)));
    z = std::max(z, -4.0 - 10 * (1 - gauss(std::hypot((x - 0.8 * w) * 0.4, (y - 0.3 * h) * 1.3), 80)));
    // Sand waves on the open floor.
    if (z < -1) z += 0.35 * std::sin(x / 23.0 + 0.7 * std::sin(y / 80.0)) * std::cos(y / 31.0);
    return z;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_harbour folder" << std::endl;
        return 2;
    }
    boost::filesystem::path dir(argv[1]);
    boost::filesystem::create_directories(dir);

    std::unique_ptr<Tarn> grid(new Tarn(0));
    grid->SetPosition(originX, originY, originZ);
    std::cerr.setstate(std::ios::failbit); // "Initializing TARN with ..."
    grid->Initialize(rows, cols, cell, false);
    std::cerr.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            double v = floorHeight(c * cell, r * cell) - originZ;
            // Centimetres, as echo sounders give them.
            grid->cell(c, r) = static_cast<float>(std::round(v * 100) / 100);
        }
    if (grid->SaveAs(dir / "harbour.tarn") != 0) return 1;

    // Depths in blues from deep to shallow, the shore in sand, land in greens.
    Clut colours;
    colours.Destroy(); // no default nodes
    const struct {
        double value;
        int r, g, b;
    } nodes[] = {{-20, 8, 29, 88}, {-16, 22, 58, 138}, {-13, 32, 90, 170}, {-10, 41, 121, 190}, {-7, 60, 156, 205}, {-5, 90, 185, 215}, {-3, 130, 208, 220}, {-1.5, 175, 226, 222}, {0, 205, 238, 215}, {0.5, 226, 212, 160}, {2, 186, 190, 120}, {4, 122, 160, 92}, {8, 150, 150, 150}};
    for (const auto& n : nodes) {
        clutnode* node = new clutnode{nullptr, nullptr, n.value, {static_cast<unsigned char>(n.r), static_cast<unsigned char>(n.g), static_cast<unsigned char>(n.b), 255}};
        colours.AddNode(node);
    }
    if (colours.Save(dir / "harbour.clut") != 0) return 1;
    // The program takes "default.clut" of its working folder as the colour
    // table of objects without their own.
    if (colours.Save(dir / "default.clut") != 0) return 1;
    std::cout << "Wrote " << (dir / "harbour.tarn").string() << " (" << cols << " x " << rows
              << " cells) and " << (dir / "harbour.clut").string() << std::endl;
    return 0;
}
