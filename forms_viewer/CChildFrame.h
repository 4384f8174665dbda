#pragma once
// One document window inside the viewer's main frame, with the document's icon.

#include "forms_viewer/framework/Frames.h"

class CChildFrame : public CMDIChildWnd {
    Q_OBJECT
public:
    explicit CChildFrame(CDocument* document);
};
