// The game library's version text, shown in logs by the hosts.
extern const char* const kVonaroVersion = "0.1.0";
