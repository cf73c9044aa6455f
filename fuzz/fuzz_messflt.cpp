// mess.flt, and the hiding of MESS machines that it drives.
#include "FuzzSupport.h"

#include "Common/HideSubsets.h"
#include "Common/TextFile.h"
#include "Common/Vocabulary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    static const Catalogue c = Fuzz::catalogue();
    // ReadMessFilter is handed only the scratch folder, so the input has to sit there under the
    // name mess.flt.
    Fuzz::put(QStringLiteral("mess.flt"), data, size);
    MessFilter mess;
    try {
        mess.ReadMessFilter(Fuzz::scratch());
    } catch (const TextFile::ReadError &) {
        return 0;
    }
    // Each source name the filter read is asked back through isMess; the filter then drives the
    // hiding over the fixed eight-record catalogue.
    for (const QString &s : mess.sources())
        mess.isMess(s);
    HideSubsets h;
    h.BuildHideSubsets(c, mess);
    return 0;
}
