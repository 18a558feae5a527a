#pragma once

#include <string>

struct SDL_RWops;

namespace engine {

// What a sound file says of itself, held against the bytes it has, before the mixer decodes it: the
// mixer allocates what a WAV's data chunk claims (4 GiB for a header that lies), so a WAV must hold
// a format chunk the mixer can play and a data chunk within the file. Ogg and MP3 go to the mixer as
// they are (their decoders grow with the data there is). Anything else is refused whatever its name:
// no sound of ours is one, and the mixer's other readers are unsafe on bad input (its FLAC reader
// leaks on metadata it fails to read and crashes on an empty comment; its module reader, tried on
// whatever it does not recognise, leaks). Empty when it may be decoded;
// else why not, for the line that refuses it. Puts the stream back where it was.
std::string soundProblem(SDL_RWops* stream);

}  // namespace engine
