// The game's two error types for files.
//
// `FileNotExistEsception`: a file the game needs is not there (a picture missing from the content).
// `ReadingFileException`: a file is there but cannot be read (a damaged cached picture).
// Callers tell the two apart to choose the message shown to the player.
#pragma once
#include <stdexcept>
#include <string>

struct ReadingFileException : std::runtime_error {
    explicit ReadingFileException(const std::string& message = "Reading File Error") : std::runtime_error(message) {}
};

struct FileNotExistEsception : std::runtime_error {
    explicit FileNotExistEsception(const std::string& message = "File Not Exist") : std::runtime_error(message) {}
};
