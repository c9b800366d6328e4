/*
 * Loads libcrypto and libssl by name through RuntimeLibrary and fills one function table for each,
 * once, in a function-local static that also keeps a failure and its reason. Tls first takes
 * Crypto's table and copies it into its own base part, so libcrypto is always loaded before
 * libssl, and a libcrypto failure fails Tls with the same reason. The shared-object names come
 * from the build and can be replaced by tests before the first load.
 */
#include "platform/base/OpenSslLibrary.h"

#include "platform/base/RuntimeLibrary.h"

namespace OpenSsl {
namespace {

const char* g_cryptoName = KESTRUM_LIBCRYPTO_SONAME;
const char* g_sslName = KESTRUM_LIBSSL_SONAME;

// The table, whether it loaded and why not, kept together so that every later call repeats the
// first answer.
template <class Table>
struct Loaded {
    Table table;
    bool ok = false;
    QString error;
};

// Uses the caller's local names library, table and error, and passes the member's own name as the
// symbol to look up.
#define KESTRUM_RESOLVE(function) library.Resolve(table.function, #function, error)

bool ResolveCrypto(RuntimeLibrary& library, CryptoFunctions& table, QString* error)
{
    // The && chain stops at the first function that fails to resolve; the partly filled table is
    // then never handed out because ok stays false.
    return KESTRUM_RESOLVE(ERR_clear_error) &&
           KESTRUM_RESOLVE(RAND_bytes) &&
           KESTRUM_RESOLVE(X509_VERIFY_PARAM_set1_ip_asc) &&
           KESTRUM_RESOLVE(X509_verify_cert_error_string) &&
           KESTRUM_RESOLVE(EVP_aes_256_gcm) &&
           KESTRUM_RESOLVE(EVP_CIPHER_CTX_new) &&
           KESTRUM_RESOLVE(EVP_CIPHER_CTX_free) &&
           KESTRUM_RESOLVE(EVP_CIPHER_CTX_ctrl) &&
           KESTRUM_RESOLVE(EVP_EncryptInit_ex) &&
           KESTRUM_RESOLVE(EVP_EncryptUpdate) &&
           KESTRUM_RESOLVE(EVP_EncryptFinal_ex) &&
           KESTRUM_RESOLVE(EVP_DecryptInit_ex) &&
           KESTRUM_RESOLVE(EVP_DecryptUpdate) &&
           KESTRUM_RESOLVE(EVP_DecryptFinal_ex);
}

bool ResolveTls(RuntimeLibrary& library, TlsFunctions& table, QString* error)
{
    return KESTRUM_RESOLVE(TLS_client_method) &&
           KESTRUM_RESOLVE(SSL_CTX_new) &&
           KESTRUM_RESOLVE(SSL_CTX_up_ref) &&
           KESTRUM_RESOLVE(SSL_CTX_free) &&
           KESTRUM_RESOLVE(SSL_CTX_ctrl) &&
           KESTRUM_RESOLVE(SSL_CTX_set_verify) &&
           KESTRUM_RESOLVE(SSL_CTX_set_default_verify_paths) &&
           KESTRUM_RESOLVE(SSL_CTX_load_verify_locations) &&
           KESTRUM_RESOLVE(SSL_new) &&
           KESTRUM_RESOLVE(SSL_free) &&
           KESTRUM_RESOLVE(SSL_set_fd) &&
           KESTRUM_RESOLVE(SSL_ctrl) &&
           KESTRUM_RESOLVE(SSL_get0_param) &&
           KESTRUM_RESOLVE(SSL_set1_host) &&
           KESTRUM_RESOLVE(SSL_connect) &&
           KESTRUM_RESOLVE(SSL_read) &&
           KESTRUM_RESOLVE(SSL_write) &&
           KESTRUM_RESOLVE(SSL_pending) &&
           KESTRUM_RESOLVE(SSL_get_error) &&
           KESTRUM_RESOLVE(SSL_get_verify_result) &&
           KESTRUM_RESOLVE(SSL_shutdown);
}

#undef KESTRUM_RESOLVE

// The table, or nullptr with the load's reason in *error.
template <class Table>
const Table* Answer(const Loaded<Table>& loaded, QString* error)
{
    // error may be nullptr, and it is written only on failure.
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.table : nullptr;
}

} // namespace

// A function-local static is made once, by the first caller, while any other
// thread that asks meanwhile waits for it.
const CryptoFunctions* Crypto(QString* error)
{
    static const Loaded<CryptoFunctions> loaded = [] {
        Loaded<CryptoFunctions> l;
        // Static, so the library stays loaded for the life of the process and the resolved
        // pointers stay valid.
        static RuntimeLibrary library(g_cryptoName);
        l.ok = ResolveCrypto(library, l.table, &l.error);
        return l;
    }();
    return Answer(loaded, error);
}

const TlsFunctions* Tls(QString* error)
{
    static const Loaded<TlsFunctions> loaded = [] {
        Loaded<TlsFunctions> l;
        // libcrypto's failure reason goes straight into this table's error.
        const CryptoFunctions* crypto = Crypto(&l.error);
        if (!crypto)
            return l;
        // Copies only the CryptoFunctions part of the table; the libssl members are filled below.
        static_cast<CryptoFunctions&>(l.table) = *crypto;
        static RuntimeLibrary library(g_sslName);
        l.ok = ResolveTls(library, l.table, &l.error);
        return l;
    }();
    return Answer(loaded, error);
}

void SetSharedObjectNamesForTesting(const char* crypto, const char* ssl)
{
    // Only the pointer is kept, so the caller's string must outlive the first load; nullptr keeps
    // the current name.
    if (crypto)
        g_cryptoName = crypto;
    if (ssl)
        g_sslName = ssl;
}

} // namespace OpenSsl
