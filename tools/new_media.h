// The starter issue's own picture and recording, which `ombrel new` draws and plays into
// the new folder with the builders' writers (libpng, libsndfile), so that nothing is
// downloaded or carried as a binary: pictures/harbour.png, an evening harbour that the
// starter shows as a background and in its first page, and recordings/harbour.wav, surf and
// bells that it plays as its second track.
#pragma once
#include <filesystem>

// False after a line naming the file that cannot be written.
bool new_media_write(const std::filesystem::path& folder);
