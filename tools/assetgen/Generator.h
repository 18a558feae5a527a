#pragma once

#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

// Turns manifest entries into files: rasterises drawings with rsvg-convert, packs sheets, bakes
// the font, synthesises sounds. Entries are independent, so they run on several threads; every
// output depends only on its inputs, never on the order or the thread.
class Generator {
public:
    Generator(std::string sourceRoot, std::string outputRoot, std::string workRoot)
        : sourceRoot_(std::move(sourceRoot)),
          outputRoot_(std::move(outputRoot)),
          workRoot_(std::move(workRoot)) {}

    // Runs the entries; returns false when any failed, with one message per failure in `errors`.
    bool run(const std::vector<ManifestEntry>& entries, int jobs, std::vector<std::string>& errors);

private:
    bool runEntry(const ManifestEntry& e, const std::string& workDir, std::string& error);
    bool rasterise(const Drawing& d, const Scope& extra, const std::string& workDir, const std::string& stem,
                   std::string& pngPath, std::string& error);

    std::string sourceRoot_, outputRoot_, workRoot_;
};

}  // namespace assetgen
