#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mkres {

// Writes a deflated ZIP archive whose entries all carry one fixed date, so the same input
// always gives the same bytes. Returns false when the archive cannot be written.
bool writeZip(const std::string& path,
              const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);

} // namespace mkres
