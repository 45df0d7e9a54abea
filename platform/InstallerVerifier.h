#pragma once

#include "Platform.h"

#include <QString>

// Decides whether a downloaded installer comes from the maker, before it is
// started. It fails closed: anything it cannot establish (no trusted signer
// configured, a missing or malformed signature, a file it cannot read) is a
// refusal with a reason the user can read.
//
// What "signed by the maker" means depends on the system:
// - Windows: the file's own code signature is valid and its signer's name is
//   the expected publisher (setting "InstallerPublisher").
// - elsewhere: a detached Ed25519 signature, fetched beside the installer as
//   <installer><signatureSuffix()>, verifies against the public key of the
//   setting "InstallerPublicKey" (the base64 of the DER public key, i.e. the
//   body of "openssl pkey -pubout" without its two marker lines).
// No key or publisher is built in.
class InstallerVerifier : public PlatformService<InstallerVerifier>
{
public:
    struct Result
    {
        bool trusted = false;
        QString reason; // why it was refused; empty when trusted
    };

    virtual ~InstallerVerifier() = default;

    // The Settings.ini key whose text names the trusted signer here.
    static QString trustSettingKey();

    // Appended to the installer's address and path for its detached signature;
    // empty where the signature lives inside the installer.
    virtual QString signatureSuffix() const = 0;

    // trustedSigner: the text of the setting trustSettingKey(); empty means
    // nothing is trusted. The detached signature, where there is one, is read
    // from signaturePath: a download checks its files under their temporary
    // names, before either takes its own.
    virtual Result verify(const QString &installerPath, const QString &signaturePath,
                          const QString &trustedSigner) const = 0;
    // The same with the signature beside the installer, at
    // installerPath + signatureSuffix().
    Result verify(const QString &installerPath, const QString &trustedSigner) const
    {
        return verify(installerPath, installerPath + signatureSuffix(), trustedSigner);
    }

private:
    friend class PlatformService<InstallerVerifier>;
    static InstallerVerifier &system();
};

// The system's own check, as described above.
class SystemInstallerVerifier : public InstallerVerifier
{
public:
    using InstallerVerifier::verify;
    QString signatureSuffix() const override;
    Result verify(const QString &installerPath, const QString &signaturePath,
                  const QString &trustedSigner) const override;
};
