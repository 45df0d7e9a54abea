/*
 * Checks SystemInstallerVerifier, which decides whether an installer file is trusted from a
 * 64-byte signature file and a public key given as text. Two SigningKey pairs are made once for
 * the class. verify() is called with the installer path and the key setting; it reads the
 * signature from the installer's path plus signatureSuffix(), or from a path given as the middle
 * argument. Each case writes the installer and its signature again into one temporary folder, then
 * checks the verdict and that the reason names the cause.
 */
#include "InstallerVerifier.h"
#include "SigningKey.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Truncates any earlier file and is true only when the file opened and every byte was written;
// empty content counts as written, since zero bytes are asked and zero are written.
bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace

// The installer check of this system: a detached Ed25519 signature checked
// against the configured public key, with keys made by the openssl command.
class TestInstallerVerifier : public QObject
{
    Q_OBJECT

    SigningKey maker;
    // A second key pair whose signatures must not verify against the maker's public key.
    SigningKey stranger;
    QTemporaryDir dir;
    // One verifier serves every case; each case's signature path is derived from it through
    // signatureSuffix().
    SystemInstallerVerifier verifier;

    QString installer() const { return dir.filePath("Zelvan-Installer.exe"); }
    // With the suffix ".sig", the default signature is the installer's name plus ".sig" in the
    // same folder.
    QString signature() const { return installer() + verifier.signatureSuffix(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Both key pairs must exist before any case runs; the setting name and the suffix are
        // pinned because the reasons and paths below rely on them.
        QVERIFY2(maker.isValid() && stranger.isValid(), "openssl could not make a key pair");
        QCOMPARE(InstallerVerifier::trustSettingKey(), QString("InstallerPublicKey"));
        QCOMPARE(verifier.signatureSuffix(), QString(".sig"));
    }

    void verdict_data()
    {
        QTest::addColumn<QByteArray>("content");  // the installer on disk
        QTest::addColumn<QByteArray>("signedAs"); // what the signature was made over
        QTest::addColumn<QString>("signer");      // "maker", "stranger" or "none"
        QTest::addColumn<QString>("key");         // "maker", "empty", "garbage", "rsa"
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("reasonPart");

        // "MZ installer " and 70000 bytes make 70013, so the byte changed at offset 50000 lies
        // deep inside the file.
        const QByteArray program = QByteArray("MZ installer ") + QByteArray(70000, 'x');
        QByteArray tampered = program;
        tampered[50000] = 'y';
        QTest::newRow("signed by the maker") << program << program << "maker"
                                             << "maker" << true << "";
        // An empty installer is refused as well, since the signature was made over the full
        // program.
        QTest::newRow("an empty file") << QByteArray() << program << "maker"
                                       << "maker" << false << "does not match";
        QTest::newRow("one byte changed") << tampered << program << "maker"
                                          << "maker" << false << "does not match";
        QTest::newRow("signed by someone else") << program << program << "stranger"
                                                << "maker" << false << "does not match";
        QTest::newRow("no signature") << program << program << "none"
                                      << "maker" << false << "signature could not be read";
        // With no key, the reason names the setting InstallerPublicKey that has to be filled in.
        QTest::newRow("no key configured") << program << program << "maker"
                                           << "empty" << false << "InstallerPublicKey";
        QTest::newRow("a key that is no key") << program << program << "maker"
                                              << "garbage" << false << "not an Ed25519";
        QTest::newRow("a key of another kind") << program << program << "maker"
                                               << "rsa" << false << "not an Ed25519";
    }

    void verdict()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, signedAs);
        QFETCH(QString, signer);
        QFETCH(QString, key);
        QFETCH(bool, trusted);
        QFETCH(QString, reasonPart);

        QVERIFY(write(installer(), content));
        // Any signature left by the previous case is removed, so a "none" row finds no file at
        // all.
        QFile::remove(signature());
        if (signer != "none") {
            const QByteArray sig = (signer == "maker" ? maker : stranger).signatureOf(signedAs);
            // Ed25519 signatures are 64 bytes, the length the case below breaks on purpose.
            QCOMPARE(sig.size(), 64);
            QVERIFY(write(signature(), sig));
        }
        QString setting;
        // For "empty" no branch runs, so the setting stays an empty QString.
        if (key == "maker")
            setting = maker.publicKey();
        else if (key == "garbage")
            setting = "not a key at all";
        else if (key == "rsa")
            // A DER prefix of an RSA public key: parses as nothing we accept.
            setting = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA";

        const InstallerVerifier::Result result = verifier.verify(installer(), setting);
        QCOMPARE(result.trusted, trusted);
        // A trusted result carries no reason; a refused one must name its cause.
        if (trusted)
            QVERIFY(result.reason.isEmpty());
        else
            QVERIFY2(result.reason.contains(reasonPart), qPrintable(result.reason));
    }

    void aSignatureOfTheWrongLengthIsRefused()
    {
        const QByteArray program("MZ short installer");
        QVERIFY(write(installer(), program));
        // One extra byte makes 65: the reason says it is not an Ed25519 signature, not that it
        // does not match.
        QVERIFY(write(signature(), maker.signatureOf(program) + "x"));
        const auto result = verifier.verify(installer(), maker.publicKey());
        QVERIFY(!result.trusted);
        QVERIFY(result.reason.contains("not an Ed25519 signature"));
    }

    // A download checks its files under their temporary names: the
    // signature is read from where it is said to lie, not from beside the
    // installer.
    void theSignatureIsReadFromWhereItIsSaidToLie()
    {
        const QByteArray program("MZ installer on its way");
        QVERIFY(write(installer(), program));
        QVERIFY(write(signature(), maker.signatureOf("another installer")));
        const QString elsewhere = dir.filePath("signature.partial");
        QVERIFY(write(elsewhere, maker.signatureOf(program)));
        // The decoy beside the installer was signed over other text, so trust here shows the named
        // file was read instead.
        QVERIFY(verifier.verify(installer(), elsewhere, maker.publicKey()).trusted);
        QFile::remove(elsewhere);
        // With the named file gone, the decoy beside the installer is not taken instead.
        const auto result = verifier.verify(installer(), elsewhere, maker.publicKey());
        QVERIFY(!result.trusted);
        QVERIFY2(result.reason.contains("signature could not be read"), qPrintable(result.reason));
    }

    void aKeyPastedOverSeveralLinesIsRead()
    {
        const QByteArray program("MZ small installer");
        QVERIFY(write(installer(), program));
        QVERIFY(write(signature(), maker.signatureOf(program)));
        QString pasted = maker.publicKey();
        // A newline and two blanks put into the key text at position 20 must not stop the key from
        // being read.
        pasted.insert(20, "\n  ");
        QVERIFY(verifier.verify(installer(), pasted).trusted);
    }
};

// Nothing here draws, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestInstallerVerifier)
#include "test_installerverifier.moc"
