// The peer of `vistrel info` and of start-up: Assimp's plain import (no post-processing)
// of a mesh file, in a program that does nothing else.
//   assimp_import_peer FILE
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assimp_import_peer FILE\n");
        return 2;
    }
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(argv[1], 0);
    if (scene == nullptr || scene->mNumMeshes == 0 || scene->mMeshes[0]->mNumFaces == 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], importer.GetErrorString());
        return 1;
    }
    std::printf("%u faces\n", scene->mMeshes[0]->mNumFaces);
    return 0;
}
