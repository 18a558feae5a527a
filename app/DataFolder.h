#pragma once

#include <string>

// The folder that holds the player's save unless --data-dir names another: the platform's folder
// for the user's data, as SDL_GetPrefPath gives it ($XDG_DATA_HOME/Drelko/Kobar/, else
// ~/.local/share/Drelko/Kobar/ on Linux).
inline constexpr const char* kPrefOrganisation = "Drelko";
inline constexpr const char* kPrefApplication = "Kobar";

// Where that folder is for this user, without making it (for --help); empty when the platform has
// no such place or SDL finds it another way than the desktop's.
std::string userDataFolder();

// The folder to keep the save in: `asked` (made if need be) or the user's data folder (made by SDL),
// else the working folder.
std::string openDataFolder(const std::string& asked);
