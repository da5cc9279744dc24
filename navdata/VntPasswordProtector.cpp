/*
 * Keeps a password as text that can be turned back only with a random key held in a file of the
 * user folder. protect() loads that key, creating it on first use, encrypts the password with
 * libsodium's secretbox and stores prefix plus base64 text. unprotect() goes the other way and
 * hands back text without the prefix unchanged, so plain passwords still load. Both wipe the key
 * from the stack once the cipher call is done.
 */
#include "navdata/VntPasswordProtector.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        logError() << "Password protection: the crypto library failed to initialise";
    return ready;
}

// Loops because read() may deliver fewer bytes than asked. End of file before size bytes counts as
// failure, so a key is never half filled and accepted.
bool readAll(int fd, unsigned char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const unsigned char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

VntPasswordProtector::VntPasswordProtector()
    : keyPath_(Btk::userDir.empty() ? std::string() : Btk::userDir + "/" + keyFileName)
{
}

VntPasswordProtector::VntPasswordProtector(const std::string& keyPath) : keyPath_(keyPath) {}

bool VntPasswordProtector::isProtected(const std::string& stored)
{
    // A string shorter than the prefix compares unequal, so it needs no length check.
    return stored.compare(0, strlen(prefix), prefix) == 0;
}

bool VntPasswordProtector::createKey(unsigned char* key) const
{
    // O_EXCL makes the call fail when the file exists: an existing key is never overwritten, which
    // would make passwords stored under it unreadable.
    int fd = ::open(keyPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    crypto_secretbox_keygen(key);
    // fsync() comes before success is reported, so that no password is encrypted with a key that
    // has not reached the disk.
    bool ok = writeAll(fd, key, crypto_secretbox_KEYBYTES) && ::fsync(fd) == 0;
    // close() stands first so that it runs even when the write failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        logError() << "Password protection: cannot write the key file " << keyPath_ << ": " << strerror(errno);
        ::unlink(keyPath_.c_str());
        sodium_memzero(key, crypto_secretbox_KEYBYTES);
        return false;
    }
    logInfo() << "Password protection: created the key file " << keyPath_;
    return true;
}

bool VntPasswordProtector::loadKey(unsigned char* key, bool create) const
{
    if (keyPath_.empty()) {
        logError() << "Password protection: no user folder for the key file";
        return false;
    }
    if (!sodiumReady())
        return false;
    int fd = ::open(keyPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // Only a missing file leads to a new key; other errors, such as denied access, are reported
    // below.
    if (fd < 0 && errno == ENOENT && create) {
        if (createKey(key))
            return true;
        // Another process may have made it in the meantime.
        fd = ::open(keyPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        logError() << "Password protection: cannot open the key file " << keyPath_ << ": " << strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              info.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES);
    if (ok && (info.st_mode & 077)) {
        logWarning() << "Password protection: the key file " << keyPath_
                     << " was readable by others; limiting it to its owner";
        ::fchmod(fd, 0600);
    }
    ok = ok && readAll(fd, key, crypto_secretbox_KEYBYTES);
    ::close(fd);
    if (!ok) {
        logError() << "Password protection: the key file " << keyPath_ << " is not a key";
        sodium_memzero(key, crypto_secretbox_KEYBYTES);
    }
    return ok;
}

bool VntPasswordProtector::protect(const std::string& password, std::string& stored) const
{
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, true))
        return false;
    // Layout: 24 bytes nonce, 16 bytes tag, then as many cipher bytes as the password has. An
    // 8-character password gives 48 bytes, hence 64 base64 characters after the prefix.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(password.data()),
                          password.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::vector<char> text(sodium_base64_encoded_len(box.size(), variant));
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), variant);
    stored = std::string(prefix) + text.data();
    return true;
}

bool VntPasswordProtector::unprotect(const std::string& stored, std::string& password) const
{
    if (!isProtected(stored)) {
        password = stored;
        return true;
    }
    // From here on, each failure leaves the caller with an empty password.
    password.clear();
    const std::string encoded = stored.substr(strlen(prefix));
    std::vector<unsigned char> box(encoded.size() + 1);
    size_t boxSize = 0;
    // The minimum size also keeps the subtractions below from wrapping around; a box of exactly 40
    // bytes holds an empty password.
    if (!sodiumReady() ||
        sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &boxSize, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        boxSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        logError() << "Password protection: the stored tracking password is damaged";
        return false;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    // No key is created here, since a new one could not open an existing box.
    if (!loadKey(key, false))
        return false;
    const unsigned char* nonce = box.data();
    size_t cipherSize = boxSize - crypto_secretbox_NONCEBYTES;
    // The extra byte keeps the buffer non-empty for an empty password; it is left out of the
    // result.
    std::vector<unsigned char> plain(cipherSize - crypto_secretbox_MACBYTES + 1);
    int result = crypto_secretbox_open_easy(plain.data(), nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce, key);
    sodium_memzero(key, sizeof key);
    // The tag check fails for altered text as well as for another key.
    if (result != 0) {
        logError() << "Password protection: the stored tracking password was not made with this user's key";
        return false;
    }
    password.assign(reinterpret_cast<const char*>(plain.data()), cipherSize - crypto_secretbox_MACBYTES);
    sodium_memzero(plain.data(), plain.size());
    return true;
}
