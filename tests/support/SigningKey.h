#pragma once

#include <QString>
#include <QTemporaryDir>

// An Ed25519 key pair made with the openssl command for the test, as the
// maker would make one: the private key signs files, the public key is the
// text a user puts into the setting InstallerPublicKey.
class SigningKey
{
public:
    SigningKey();

    // False when the key could not be made (openssl missing or failing).
    bool isValid() const { return !publicText.isEmpty(); }
    // The base64 of the DER public key.
    QString publicKey() const { return publicText; }
    // Writes the detached signature of file to signature; false on failure.
    bool sign(const QString &file, const QString &signature) const;
    // The signature of file, as bytes (empty on failure).
    QByteArray signatureOf(const QByteArray &content) const;

private:
    QTemporaryDir dir;
    QString privateKey;
    QString publicText;
};
