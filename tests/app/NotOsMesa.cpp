// A shared library installed under OSMesa's file name that has none of its functions:
// the drawing commands must refuse it with one clear line.
extern "C" int vistrel_not_osmesa() { return 0; }
