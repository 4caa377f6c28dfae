// QvHub.so: the core library as PowerPoint's add-in loader finds it. Its
// whole content is core_lib; only the exports of core/Addin.h are visible.
