// The installer check where there is no system code signature to ask: a
// detached Ed25519 signature, verified with OpenSSL.
#include "InstallerVerifier.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// An Ed25519 signature is always 64 bytes, so a signature file of any other length is refused.
constexpr int Ed25519SignatureBytes = 64;

QString text(const char *source)
{
    return QCoreApplication::translate("InstallerVerifier", source);
}

struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// The key of the setting: the base64 of a DER SubjectPublicKeyInfo holding an
// Ed25519 key. White space (a key pasted over several lines) is ignored.
Pkey publicKey(const QString &setting)
{
    QByteArray base64 = setting.toLatin1();
    // simplified() turns every run of white space into one space and trims the ends, so removing
    // the spaces leaves only base64 characters and a key split over several lines decodes whole.
    base64 = base64.simplified().replace(' ', QByteArray());
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return nullptr;
    const auto *der = reinterpret_cast<const unsigned char *>(decoded.decoded.constData());
    // d2i_PUBKEY moves der past the bytes it parsed, and the check below compares that position
    // with the end of the buffer.
    Pkey key(d2i_PUBKEY(nullptr, &der, decoded.decoded.size()));
    // Trailing bytes after the key mean this is not the key we were given.
    if (!key || der != reinterpret_cast<const unsigned char *>(decoded.decoded.constData()) +
                           decoded.decoded.size())
        return nullptr;
    // A well-formed public key of another algorithm, such as RSA, is refused here.
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

QString InstallerVerifier::trustSettingKey()
{
    return QStringLiteral("InstallerPublicKey");
}

QString SystemInstallerVerifier::signatureSuffix() const
{
    return QStringLiteral(".sig");
}

InstallerVerifier::Result SystemInstallerVerifier::verify(const QString &installerPath,
                                                          const QString &signaturePath,
                                                          const QString &trustedSigner) const
{
    Result result;
    // Each check below fills reason and returns early with trusted still false; only a file that
    // passes every step reaches the end.
    if (trustedSigner.trimmed().isEmpty()) {
        result.reason = text("No public key for installer signatures is configured "
                             "(setting InstallerPublicKey in Settings.ini).");
        return result;
    }
    const Pkey key = publicKey(trustedSigner);
    if (!key) {
        result.reason = text("The configured public key (setting InstallerPublicKey) is not an "
                             "Ed25519 public key.");
        return result;
    }

    QFile signatureFile(signaturePath);
    if (!signatureFile.open(QIODevice::ReadOnly)) {
        result.reason = text("The installer's signature could not be read.");
        return result;
    }
    // Reading one byte more than a signature's length tells a longer file from an exact one: a
    // 65-byte read means the file is too long, and fewer than 64 bytes means it is too short.
    const QByteArray signature = signatureFile.read(Ed25519SignatureBytes + 1);
    if (signature.size() != Ed25519SignatureBytes) {
        result.reason = text("The installer's signature is not an Ed25519 signature.");
        return result;
    }

    // Ed25519 signs the whole message in one pass; mapping the file keeps a
    // large installer out of the heap.
    QFile installer(installerPath);
    if (!installer.open(QIODevice::ReadOnly)) {
        result.reason = text("The installer could not be read.");
        return result;
    }
    const qint64 size = installer.size();
    // An empty installer cannot be mapped, so message points at a static byte and the verify call
    // is given a length of zero.
    static const unsigned char nothing = 0;
    const unsigned char *message = &nothing;
    if (size > 0) {
        message = installer.map(0, size);
        if (!message) {
            result.reason = text("The installer could not be read.");
            return result;
        }
    }

    // Ed25519 hashes internally, so OpenSSL takes it through EVP_DigestVerifyInit with no digest
    // and a one-shot EVP_DigestVerify. The && chain stops at the first failing step, so a missing
    // context or a failed init counts as no match.
    MdCtx ctx(EVP_MD_CTX_new());
    const bool verified =
        ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                         size_t(signature.size()), message, size_t(size)) == 1;
    // The mapping is released only when one was made, before the result is reported.
    if (size > 0)
        installer.unmap(const_cast<unsigned char *>(message));
    if (!verified) {
        result.reason = text("The installer's signature does not match: the file is damaged "
                             "or does not come from the maker.");
        return result;
    }
    result.trusted = true;
    return result;
}
