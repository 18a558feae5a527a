#pragma once

// The two forms of a property list, each read into the same values (used by Plist::parse).
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Plist.h"

namespace engine::plist_detail {

// `error` gets the fault without the form's name; Plist::parse adds it.
std::optional<PlistValue> readXml(std::string_view bytes, std::string& error);
std::optional<PlistValue> readBinary(std::string_view bytes, std::string& error);

}  // namespace engine::plist_detail
