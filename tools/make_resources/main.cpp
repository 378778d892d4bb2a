// make-resources: draws, synthesizes and packs the application bundle from
// resources/manifest.json. The same manifest always gives the same files.
#include <fstream>
#include <iostream>
#include <string>

#include "tools/make_resources/Generator.h"

int main(int argc, char** argv) {
    std::string out = "resources";
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option without its value falls through to the usage message, as does any unknown
        // argument, and both exit with code 2.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--only" && i + 1 < argc) {
            filter = argv[++i];
        } else {
            std::cerr << "usage: make-resources [--out BUNDLE_DIR] [--only NAME_PART]\n";
            return 2;
        }
    }
    std::ifstream in(out + "/manifest.json");
    // With exceptions turned off, a missing or unreadable file and malformed JSON both become a
    // discarded value, so they reach the exit-1 branch below instead of throwing.
    nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) {
        std::cerr << "make-resources: cannot read " << out << "/manifest.json\n";
        return 1;
    }
    mkres::Generator generator(out, manifest);
    return generator.run(filter) ? 0 : 1;
}
