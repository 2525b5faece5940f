// The game's version text, shown in logs at start-up.
extern const char* const kLexipicVersion = "0.1";
