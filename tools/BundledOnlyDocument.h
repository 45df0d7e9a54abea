#pragma once

#include <QTextDocument>

// A rich-text document that loads no resource but the program's own bundled
// ones (":/..." or "qrc:/..."). Pages from outside (the server's change log)
// may name local files ("file:///dev/zero", a client's records) as pictures
// or style sheets; the standard document would read them, and a device file
// would freeze the window. Here they stay empty.
class BundledOnlyDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    // The bundle path a resource name stands for; empty for any other name.
    static QString bundlePath(const QUrl &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
