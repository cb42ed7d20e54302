#include "kit/db/pagecipher.h"

#include <sqlcipher/sqlite3.h>

#include <cryptopp/aes.h>
#include <cryptopp/hmac.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <pthread.h>
#include <strings.h>
#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

// The engine's table of cipher functions. Not in its public header, but the
// engine exports the calls to read and replace it, for this use.
extern "C" {
struct sqlcipher_provider {
    int (*activate)(void* ctx);
    int (*deactivate)(void* ctx);
    const char* (*get_provider_name)(void* ctx);
    int (*add_random)(void* ctx, void* buffer, int length);
    int (*random)(void* ctx, void* buffer, int length);
    int (*hmac)(void* ctx, unsigned char* hmac_key, int key_sz, unsigned char* in, int in_sz, unsigned char* in2,
                int in2_sz, unsigned char* out);
    int (*kdf)(void* ctx, const unsigned char* pass, int pass_sz, unsigned char* salt, int salt_sz, int workfactor,
               int key_sz, unsigned char* key);
    int (*cipher)(void* ctx, int mode, unsigned char* key, int key_sz, unsigned char* iv, unsigned char* in, int in_sz,
                  unsigned char* out);
    int (*set_cipher)(void* ctx, const char* cipher_name);
    const char* (*get_cipher)(void* ctx);
    int (*get_key_sz)(void* ctx);
    int (*get_iv_sz)(void* ctx);
    int (*get_block_sz)(void* ctx);
    int (*get_hmac_sz)(void* ctx);
    int (*ctx_copy)(void* target_ctx, void* source_ctx);
    int (*ctx_cmp)(void* c1, void* c2);
    int (*ctx_init)(void** ctx);
    int (*ctx_free)(void** ctx);
    int (*fips_status)(void* ctx);
    const char* (*get_provider_version)(void* ctx);
};
void sqlcipher_activate(void);
sqlcipher_provider* sqlcipher_get_provider(void);
int sqlcipher_register_provider(sqlcipher_provider* p);
void* sqlcipher_malloc(int size);
}

namespace {

// The engine's own functions, for what is not the usual cipher.
sqlcipher_provider engine;

constexpr int KeySize = 32, BlockSize = 16, CheckSize = 20;
constexpr int Encrypt = 1, Decrypt = 0;

// What one key sets up, kept for the next page of the same key. A thread
// keeps its own, as the engine uses a connection on one thread at a time.
struct Keyed {
    std::array<unsigned char, KeySize> key{};
    std::optional<CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption> encrypt;
    std::optional<CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption> decrypt;
    std::optional<CryptoPP::HMAC<CryptoPP::SHA1>> check;
};

struct KeysOfThread {
    // A file's cipher key and its check key, another file's, a new key.
    std::array<Keyed, 6> keys;
    int used = 0, next = 0;

    Keyed& of(const unsigned char* key) {
        for (int i = 0; i < used; ++i)
            if (std::memcmp(keys[i].key.data(), key, KeySize) == 0)
                return keys[i];
        Keyed& k = keys[used < int(keys.size()) ? used++ : next];
        if (used == int(keys.size()))
            next = (next + 1) % int(keys.size());
        k.encrypt.reset();
        k.decrypt.reset();
        k.check.reset();
        std::memcpy(k.key.data(), key, KeySize);
        return k;
    }
    ~KeysOfThread() {
        for (Keyed& k : keys)
            CryptoPP::SecureWipeBuffer(k.key.data(), k.key.size());
    }
};

// Made at a thread's first page and dropped as it ends. A page after that
// (a connection closed by an object that outlives the thread's own) goes
// the engine's way: `ending` needs no destructor, so it is still there.
template <class T> struct OfThisThread {
    static T* get() {
        if (ending)
            return nullptr;
        if (!held.it)
            held.it = new (std::nothrow) T();
        return held.it;
    }

private:
    struct Held {
        T* it = nullptr;
        ~Held() {
            delete it;
            it = nullptr;
            ending = true;
        }
    };
    static thread_local bool ending;
    static thread_local Held held;
};
template <class T> thread_local bool OfThisThread<T>::ending = false;
template <class T> thread_local typename OfThisThread<T>::Held OfThisThread<T>::held;

// What `key` set up on this thread; none once the thread's keys are dropped.
Keyed* keyedOf(const unsigned char* key) {
    KeysOfThread* keys = OfThisThread<KeysOfThread>::get();
    return keys ? &keys->of(key) : nullptr;
}

bool usualCipher(void* ctx, int keySize) {
    if (keySize != KeySize)
        return false;
    const char* name = engine.get_cipher(ctx);
    return name && strcasecmp(name, "aes-256-cbc") == 0;
}

int cipher(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv, unsigned char* in, int inSize,
           unsigned char* out) {
    Keyed* keyed = nullptr;
    if ((mode != Encrypt && mode != Decrypt) || inSize < 0 || inSize % BlockSize != 0 ||
        !usualCipher(ctx, keySize) || !(keyed = keyedOf(key)))
        return engine.cipher(ctx, mode, key, keySize, iv, in, inSize, out);
    Keyed& k = *keyed;
    try {
        CryptoPP::CipherModeBase* c = nullptr;
        if (mode == Encrypt) {
            if (!k.encrypt)
                k.encrypt.emplace().SetKeyWithIV(key, KeySize, iv, BlockSize);
            c = &*k.encrypt;
        } else {
            if (!k.decrypt)
                k.decrypt.emplace().SetKeyWithIV(key, KeySize, iv, BlockSize);
            c = &*k.decrypt;
        }
        c->Resynchronize(iv, BlockSize);
        c->ProcessData(out, in, std::size_t(inSize));
        return SQLITE_OK;
    } catch (const CryptoPP::Exception&) {
        k.encrypt.reset();
        k.decrypt.reset();
        return SQLITE_ERROR;
    }
}

int hmac(void* ctx, unsigned char* key, int keySize, unsigned char* in, int inSize, unsigned char* in2, int in2Size,
         unsigned char* out) {
    Keyed* keyed = nullptr;
    if (keySize != KeySize || !in || inSize < 0 || in2Size < 0 || (in2Size > 0 && !in2) || !(keyed = keyedOf(key)))
        return engine.hmac(ctx, key, keySize, in, inSize, in2, in2Size, out);
    Keyed& k = *keyed;
    try {
        if (!k.check)
            k.check.emplace(key, KeySize);
        k.check->Update(in, std::size_t(inSize));
        if (in2Size > 0)
            k.check->Update(in2, std::size_t(in2Size));
        k.check->Final(out);
        return SQLITE_OK;
    } catch (const CryptoPP::Exception&) {
        // Not left half way through a page for the next one.
        k.check.reset();
        return SQLITE_ERROR;
    }
}

// The random start of each page written, taken from the system a few
// thousand bytes at a time rather than one call per page. A child started by
// fork takes new ones, never its parent's.
std::atomic<unsigned> forks{0};

struct RandomOfThread {
    std::array<unsigned char, 4096> bytes{};
    std::size_t left = 0;
    unsigned fork = 0;
    ~RandomOfThread() { CryptoPP::SecureWipeBuffer(bytes.data(), bytes.size()); }
};

int random(void* ctx, void* buffer, int length) {
    RandomOfThread* held = OfThisThread<RandomOfThread>::get();
    if (!held || length < 0 || std::size_t(length) > held->bytes.size() / 16)
        return engine.random(ctx, buffer, length);
    RandomOfThread& r = *held;
    const unsigned fork = forks.load(std::memory_order_relaxed);
    if (r.left < std::size_t(length) || r.fork != fork) {
        r.left = 0;
        for (std::size_t got = 0; got < r.bytes.size();) {
            const ssize_t n = getrandom(r.bytes.data() + got, r.bytes.size() - got, 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return SQLITE_ERROR;
            }
            got += std::size_t(n);
        }
        r.left = r.bytes.size();
        r.fork = fork;
    }
    unsigned char* at = r.bytes.data() + (r.bytes.size() - r.left);
    std::memcpy(buffer, at, std::size_t(length));
    CryptoPP::SecureWipeBuffer(at, std::size_t(length));
    r.left -= std::size_t(length);
    return SQLITE_OK;
}

// The table's layout is that of the engine's 3.x line (engine 3.11 to 3.25),
// whose pages are checked with SHA-1; later lines changed it.
bool knownEngine(const sqlcipher_provider& p) {
    const int version = sqlite3_libversion_number();
    return version >= 3011000 && version < 3026000 && p.get_provider_name && p.get_hmac_sz && p.get_cipher &&
           p.cipher && p.hmac && p.random && std::strcmp(p.get_provider_name(nullptr), "openssl") == 0 &&
           p.get_hmac_sz(nullptr) == CheckSize;
}

} // namespace

bool CipherPagesQuickly() {
    static std::once_flag once;
    static bool quickly = false;
    std::call_once(once, [] {
        if (sqlite3_initialize() != SQLITE_OK)
            return;
        // Holds the engine's table for the life of the program: with no
        // connection left open, it would otherwise drop the table and build
        // its own again.
        sqlcipher_activate();
        sqlcipher_provider* current = sqlcipher_get_provider();
        if (!current || !knownEngine(*current))
            return;
        auto* quick = static_cast<sqlcipher_provider*>(sqlcipher_malloc(int(sizeof(sqlcipher_provider))));
        if (!quick)
            return;
        engine = *current;
        *quick = engine;
        quick->cipher = cipher;
        quick->hmac = hmac;
        quick->random = random;
        pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });
        quickly = sqlcipher_register_provider(quick) == SQLITE_OK;
    });
    return quickly;
}
