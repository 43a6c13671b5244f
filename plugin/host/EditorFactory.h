// How the plug-in object makes its editor without knowing the UI layer: the
// UI layer installs the maker when the plug-in libraries are linked (see
// UiServices). Without a maker a plug-in object has no editor.
// Threads: install before the first plug-in object is made; make on the
// thread that constructs plug-in objects.
#pragma once

class ITarnBromVEdit;
class TarnBromV;

class EditorFactory
{
public:
    // Makes the editor of `plugin`, which registers itself with the plug-in's
    // VST base; the base owns and deletes it. May throw std::bad_alloc.
    using Maker = ITarnBromVEdit* (*)(TarnBromV& plugin);

    static void install(Maker maker);
    // The new editor, or null when no maker is installed.
    static ITarnBromVEdit* make(TarnBromV& plugin);
};
