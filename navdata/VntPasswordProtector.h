// Keeps the online-tracking password protected at rest for the current user: authenticated
// encryption (XSalsa20-Poly1305) under a per-user key in a file of mode 0600 in the user
// folder. A stored value reads "vtsec1:" followed by the URL-safe base64 of nonce and
// ciphertext; any other value is a plain one from an older file and reads as it stands.
// Neither the password nor the key ever goes to the log.
#pragma once

#include <string>

class VntPasswordProtector
{
public:
    static constexpr const char* prefix = "vtsec1:";
    static constexpr const char* keyFileName = "tracking.key";

    // The key file in the user folder (empty when no user folder is known).
    VntPasswordProtector();
    explicit VntPasswordProtector(const std::string& keyPath);

    static bool isProtected(const std::string& stored);

    // Encrypts the password for storing; creates the key file when there is none yet.
    bool protect(const std::string& password, std::string& stored) const;
    // Decrypts a protected value; a plain value comes back unchanged. False (and a log
    // line without the value) when a protected value cannot be opened with this key.
    bool unprotect(const std::string& stored, std::string& password) const;

    const std::string& keyPath() const { return keyPath_; }

private:
    bool loadKey(unsigned char* key, bool create) const;
    bool createKey(unsigned char* key) const;

    std::string keyPath_;
};
