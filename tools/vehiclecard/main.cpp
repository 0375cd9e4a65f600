// Measures every vehicle's driving and writes the store's cards, or checks them.
//   vehiclecard [--out FILE]     measure and write (default: the game's content/config/cards.json)
//   vehiclecard --check [FILE]   measure and compare with a cards file
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "tools/vehiclecard/Measure.h"
#include "vehicle/VehicleProfile.h"

int main(int argc, char** argv) {
    CLI::App cli{"Measures the vehicles and writes the store's cards"};
    std::string out = TS_CARDS_FILE, against;
    cli.add_option("--out", out, "File to write");
    // Taking zero or one value lets --check stand alone: count() is then nonzero while against
    // stays empty, and the default cards file is used.
    auto* check = cli.add_option("--check", against, "Compare with this cards file")->expected(0, 1);
    CLI11_PARSE(cli, argc, argv);
    std::vector<ts::content::VehicleCard> cards;
    for (int i = 0; i < ts::vehicle::kVehicleCount; ++i) {
        cards.push_back(ts::vehiclecard::measure(i));
        // This reference points into the vector and is used only within this pass, because the
        // next push_back may move the elements.
        const auto& c = cards.back();
        auto bars = ts::content::barsOf(c);
        std::printf("%-10s top %5.1f km/h  0-30 %4.2f s  circle %5.2f m  stop %4.2f m  length %.1f m  bars %d %d %d %d\n",
                    c.name.c_str(), double(c.topSpeed), double(c.zeroTo30), double(c.turningCircle),
                    double(c.stopFrom30), double(c.length), bars.speed, bars.acceleration, bars.handling, bars.braking);
    }
    const std::string text = ts::content::vehicleCardsText(cards);
    // Checking returns before the output file is opened, so a check never changes the cards, even
    // when --out is given too.
    if (check->count()) {
        std::string file = against.empty() ? std::string(TS_CARDS_FILE) : against;
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        // The comparison is byte for byte, so a changed space or line ending counts as a
        // difference. A file that cannot be opened reads as empty text.
        if (s.str() != text) {
            std::cerr << file << ": the cards differ from the vehicles' driving: run vehiclecard\n";
            return 1;
        }
        std::printf("%s tells the truth\n", file.c_str());
        return 0;
    }
    std::ofstream o(out, std::ios::binary);
    o << text;
    // A failed open already marks the stream as failed, so this test reports it as well.
    if (!o) {
        std::cerr << out << ": cannot write\n";
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
