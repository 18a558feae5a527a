#pragma once

#include <string>

struct SDL_RWops;

namespace engine {

// What a sound file says of itself, held against the bytes it has, before the mixer decodes it: the
// mixer allocates what a WAV's data chunk claims (4 GiB for a header that lies), so a WAV must hold
// a format chunk the mixer can play and a data chunk within the file. Other formats go to the
// mixer as they are (their decoders grow with the data there is). Empty when it may be decoded;
// else why not, for the line that refuses it. Puts the stream back where it was.
std::string soundProblem(SDL_RWops* stream);

}  // namespace engine
