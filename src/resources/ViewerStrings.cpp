/*
 * Supplies the wording for the command line, the viewer window and the problem reports as one
 * constant table, where each row ties a string id to its English text and then its Brazilian
 * Portuguese text. Numbered placeholders let a translation reorder its arguments: one row reads
 * mesh "%1" triangle %2 in English and puts %2 before %1 in Portuguese, so a number must mean the
 * same argument in both texts. Forms such as %{1:byte|bytes} carry a singular and a plural wording
 * tied to that argument. Rows whose id is a First constant plus an offset follow an enum's order,
 * so inserting an enumerator midway means renumbering the offsets after it.
 */
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

namespace vistrel::resources {

namespace {

// A plain array: deducing a std::array of this many entries exceeds clang's limit on
// fold expressions (256), which the fuzzing build compiles with.
constexpr StringEntry kViewerStrings[] = {
    StringEntry{kStringProductName, "Vistrel", "Vistrel"},
    StringEntry{kStringOptionNeedsValue, "option %1 needs a value", "a opção %1 precisa de um valor"},
    StringEntry{kStringUnknownLanguage, "unknown language \"%1\" (use en or pt_BR)",
                "idioma desconhecido \"%1\" (use en ou pt_BR)"},
    StringEntry{kStringUnknownOption, "unknown option %1 (see --help)", "opção desconhecida %1 (veja --help)"},
    StringEntry{kStringInfoUsage,
                "usage: vistrel info FILE|URL [--chunk N] [--watch] [--lang en|pt_BR]\n"
                "Streams a 3DP scene through the viewer's download path and prints what arrived:\n"
                "the base scene, the refinement per object, and the events that fired.\n"
                "  --chunk N   deliver the bytes in pieces of at most N bytes (default 65536)\n"
                "  --watch     print a line each time the stream refines the scene\n"
                "  --timeout S end a download that gets no data for S seconds (default 30)\n"
                "  --max-download-mb N  the most a download may keep in memory, in MiB (default 1024)\n"
                "A model file (OBJ, glTF, PLY, ...) is converted in memory first; --base-faces N sets its base.",
                "uso: vistrel info ARQUIVO|URL [--chunk N] [--watch] [--lang en|pt_BR]\n"
                "Lê uma cena 3DP pelo mesmo caminho de download do visualizador e mostra o que chegou:\n"
                "a cena base, o refinamento por objeto e os eventos disparados.\n"
                "  --chunk N   entrega os bytes em pedaços de no máximo N bytes (padrão 65536)\n"
                "  --watch     mostra uma linha a cada refinamento da cena\n"
                "  --timeout S       encerra um download que fica S segundos sem dados (padrão 30)\n"
                "  --max-download-mb N  o máximo que um download pode manter na memória, em MiB (padrão 1024)\n"
                "Um arquivo de modelo (OBJ, glTF, PLY, ...) é convertido antes na memória; --base-faces N define a base."},
    StringEntry{kStringNeedsLocation, "%1 needs a file or URL (see --help)",
                "%1 precisa de um arquivo ou URL (veja --help)"},
    StringEntry{kStringBadChunkSize, "--chunk needs a whole number of bytes above 0, not \"%1\"",
                "--chunk precisa de um número inteiro de bytes acima de 0, não \"%1\""},
    StringEntry{kStringMainUsage,
                "usage: vistrel COMMAND [ARGS]\n"
                "Commands:\n"
                "  view [FILE|URL]      the viewer window (the bundled sample without a file)\n"
                "  render FILE|URL -o OUT.png  paint the streamed scene off-screen\n"
                "  raytrace FILE|URL -o OUT.png|OUT.tga  raytrace the streamed scene's view\n"
                "  info FILE|URL        stream a 3DP scene and describe it\n"
                "  export IN.3dp OUT.3dp|OUT.3ds  stream a scene and save it as 3DP or 3DS, with its textures\n"
                "  convert IN OUT.3dp   build a streamable progressive scene from OBJ, PLY, STL, glTF, ...\n"
                "  wlm encode|decode|info  the WLM image codec\n"
                "  thumbnail IN.3dp OUT.png [SIZE]  the picture a file manager shows for a scene\n"
                "Each command prints its own usage with --help, and speaks Portuguese with --lang pt_BR\n"
                "(anywhere on the line; the default follows the locale).",
                "uso: vistrel COMANDO [ARGUMENTOS]\n"
                "Comandos:\n"
                "  view [ARQUIVO|URL]   a janela do visualizador (o exemplo incluído, sem arquivo)\n"
                "  render ARQUIVO|URL -o SAIDA.png  desenha a cena lida fora da tela\n"
                "  raytrace ARQUIVO|URL -o SAIDA.png|SAIDA.tga  faz o raytrace da vista da cena lida\n"
                "  info ARQUIVO|URL     lê uma cena 3DP e a descreve\n"
                "  export ENTRADA.3dp SAIDA.3dp|SAIDA.3ds  lê uma cena e a salva como 3DP ou 3DS, com as texturas\n"
                "  convert ENTRADA SAIDA.3dp  cria uma cena progressiva a partir de OBJ, PLY, STL, glTF, ...\n"
                "  wlm encode|decode|info  o codec de imagens WLM\n"
                "  thumbnail ENTRADA.3dp SAIDA.png [TAMANHO]  a imagem que um gerenciador de arquivos mostra\n"
                "Cada comando mostra seu próprio uso com --help, e fala inglês com --lang en\n"
                "(em qualquer lugar da linha; o padrão segue o locale)."},
    StringEntry{kStringUnknownCommand, "unknown command \"%1\" (see --help)", "comando desconhecido \"%1\" (veja --help)"},
    StringEntry{kStringNoSceneRead, "%1: no scene was read", "%1: nenhuma cena foi lida"},
    StringEntry{kStringRenderUsage,
                "usage: vistrel render FILE|URL -o OUT.png [--size WxH] [--set name=value ...] [--props FILE]\n"
                "                      [--events EVENTS] [--lang en|pt_BR]\n"
                "Streams the scene until its download and textures have ended, paints it once off-screen\n"
                "and writes the picture (PNG, or any format Qt writes by the extension).\n"
                "  --size WxH        picture size in pixels (default 800x600)\n"
                "  --set name=value  set a property, e.g. polymode=1 or backgroundcolor=0x00FF8000\n"
                "  --props FILE      load the properties from an INI file first\n"
                "  --events EVENTS   play recorded input first (press/move/release X Y, wait MS; one a line)\n"
                "  --timeout S       end a download that gets no data for S seconds (default 30)\n"
                "  --max-download-mb N  the most a download may keep in memory, in MiB (default 1024)\n"
                "A scene that did not arrive whole is still painted, and the command exits with 1.\n"
                "A model file (OBJ, glTF, PLY, ...) is converted in memory first; --base-faces N sets its base.",
                "uso: vistrel render ARQUIVO|URL -o SAIDA.png [--size LxA] [--set nome=valor ...] [--props ARQUIVO]\n"
                "                    [--events EVENTOS] [--lang en|pt_BR]\n"
                "Lê a cena até o fim do download e das texturas, desenha-a uma vez fora da tela\n"
                "e grava a imagem (PNG, ou qualquer formato que o Qt grava pela extensão).\n"
                "  --size LxA        tamanho da imagem em pixels (padrão 800x600)\n"
                "  --set nome=valor  define uma propriedade, p. ex. polymode=1 ou backgroundcolor=0x00FF8000\n"
                "  --props ARQUIVO   carrega antes as propriedades de um arquivo INI\n"
                "  --events EVENTOS  reproduz antes uma entrada gravada (press/move/release X Y, wait MS; uma por linha)\n"
                "  --timeout S       encerra um download que fica S segundos sem dados (padrão 30)\n"
                "  --max-download-mb N  o máximo que um download pode manter na memória, em MiB (padrão 1024)\n"
                "Uma cena que não chegou inteira ainda é desenhada, e o comando termina com 1.\n"
                "Um arquivo de modelo (OBJ, glTF, PLY, ...) é convertido antes na memória; --base-faces N define a base."},
    StringEntry{kStringBadSize, "--size needs WIDTHxHEIGHT in pixels (1..16384), not \"%1\"",
                "--size precisa de LARGURAxALTURA em pixels (1..16384), não \"%1\""},
    StringEntry{kStringCannotWrite, "cannot write %1", "não foi possível gravar %1"},
    StringEntry{kStringRenderWritten, "wrote %1 (%2 x %3)", "gravado %1 (%2 x %3)"},
    StringEntry{kStringViewUsage,
                "usage: vistrel view [FILE|URL] [--set name=value ...] [--props FILE] [--record EVENTS]\n"
                "                    [--call METHOD[=ARG] ...] [--lang en|pt_BR]\n"
                "Opens the viewer window on the scene (the bundled sample without one).\n"
                "  --call METHOD[=ARG]  once the scene and its textures have arrived, call the control's\n"
                "                    methods in order, as a page's script would: raytrace, save3DP=PATH,\n"
                "                    save3DS=PATH, save[=PATH] (PATH answers its question), AboutBox\n"
                "  --record EVENTS  write the mouse input to a file that render --events plays back\n"
                "  --timeout S       end a download that gets no data for S seconds (default 30)\n"
                "  --max-download-mb N  the most a download may keep in memory, in MiB (default 1024)\n"
                "A model file (OBJ, glTF, PLY, ...) is converted in memory first; --base-faces N sets its base.",
                "uso: vistrel view [ARQUIVO|URL] [--set nome=valor ...] [--props ARQUIVO] [--record EVENTOS]\n"
                "                  [--call MÉTODO[=ARG] ...] [--lang en|pt_BR]\n"
                "Abre a janela do visualizador com a cena (o exemplo incluído, sem uma).\n"
                "  --call MÉTODO[=ARG]  quando a cena e as texturas tiverem chegado, chama os métodos do\n"
                "                    controle em ordem, como o script de uma página: raytrace, save3DP=CAMINHO,\n"
                "                    save3DS=CAMINHO, save[=CAMINHO] (CAMINHO responde à pergunta), AboutBox\n"
                "  --record EVENTOS  grava a entrada do mouse num arquivo que render --events reproduz\n"
                "  --timeout S       encerra um download que fica S segundos sem dados (padrão 30)\n"
                "  --max-download-mb N  o máximo que um download pode manter na memória, em MiB (padrão 1024)\n"
                "Um arquivo de modelo (OBJ, glTF, PLY, ...) é convertido antes na memória; --base-faces N define a base."},
    StringEntry{kStringExportUsage,
                "usage: vistrel export IN.3dp OUT.3dp|OUT.3ds [--partial] [--set name=value ...] [--props FILE] [--lang en|pt_BR]\n"
                "Streams a scene completely, textures included, and saves it as the viewer's Save does,\n"
                "by the extension of OUT:\n"
                "  .3dp  the base meshes, the received splits by priority, and the WLM textures beside it\n"
                "  .3ds  a 3D Studio file of the refined meshes, materials, lights and cameras, and the\n"
                "        textures beside it as TGA files\n"
                "A stream that was cut short or refused is not saved unless --partial is given.\n"
                "  --partial         save what arrived of an incomplete scene, and say so\n"
                "  --timeout S       end a download that gets no data for S seconds (default 30)\n"
                "  --max-download-mb N  the most a download may keep in memory, in MiB (default 1024)\n"
                "A model file (OBJ, glTF, PLY, ...) is converted in memory first; --base-faces N sets its base.",
                "uso: vistrel export ENTRADA.3dp SAIDA.3dp|SAIDA.3ds [--partial] [--set nome=valor ...] [--props ARQUIVO] [--lang en|pt_BR]\n"
                "Lê uma cena inteira, com as texturas, e a salva como o Salvar do visualizador,\n"
                "pela extensão de SAIDA:\n"
                "  .3dp  as malhas base, as divisões recebidas por prioridade e as texturas WLM ao lado\n"
                "  .3ds  um arquivo 3D Studio das malhas refinadas, materiais, luzes e câmeras, e as\n"
                "        texturas ao lado como arquivos TGA\n"
                "Uma transmissão interrompida ou recusada não é salva, a menos que --partial seja dado.\n"
                "  --partial         salva o que chegou de uma cena incompleta, e avisa\n"
                "  --timeout S       encerra um download que fica S segundos sem dados (padrão 30)\n"
                "  --max-download-mb N  o máximo que um download pode manter na memória, em MiB (padrão 1024)\n"
                "Um arquivo de modelo (OBJ, glTF, PLY, ...) é convertido antes na memória; --base-faces N define a base."},
    StringEntry{kStringExportWritten, "wrote %1", "gravado %1"},
    StringEntry{kStringRaytraceUsage,
                "usage: vistrel raytrace FILE|URL -o OUT.png|OUT.tga [--size WxH] [--depth N] [--aa D/F]\n"
                "                        [--no-shadows] [--threads N] [--set name=value ...] [--props FILE] [--lang en|pt_BR]\n"
                "Streams the scene until its download and textures have ended, raytraces the current view\n"
                "with shadows, reflection, refraction and material maps, and writes the picture.\n"
                "Ctrl-C stops the render at the end of its pass or row and writes the picture so far.\n"
                "  --size WxH        picture size, 16..10240 on each side (default 320x240)\n"
                "  --depth N         max ray depth, 1..16 (default 3)\n"
                "  --aa D/F          antialiasing depth 0..4 and edge factor 0..255 (default 1/32; 0/F: none)\n"
                "  --no-shadows      trace no shadow rays\n"
                "  --threads N       threads to trace on (default: the machine's hardware threads)\n"
                "  --set name=value  set a property first, e.g. headlight=0 or backfaceculling=1\n"
                "  --props FILE      load the properties from an INI file first\n"
                "  --timeout S       end a download that gets no data for S seconds (default 30)\n"
                "  --max-download-mb N  the most a download may keep in memory, in MiB (default 1024)\n"
                "A model file (OBJ, glTF, PLY, ...) is converted in memory first; --base-faces N sets its base.",
                "uso: vistrel raytrace ARQUIVO|URL -o SAIDA.png|SAIDA.tga [--size LxA] [--depth N] [--aa D/F]\n"
                "                      [--no-shadows] [--threads N] [--set nome=valor ...] [--props ARQUIVO] [--lang en|pt_BR]\n"
                "Lê a cena até o fim do download e das texturas, faz o raytrace da vista atual\n"
                "com sombras, reflexão, refração e mapas de material, e grava a imagem.\n"
                "Ctrl-C para a renderização no fim da passada ou linha e grava a imagem obtida.\n"
                "  --size LxA        tamanho da imagem, 16..10240 em cada lado (padrão 320x240)\n"
                "  --depth N         profundidade máxima do raio, 1..16 (padrão 3)\n"
                "  --aa D/F          antialiasing: número 0..4 e fator de borda 0..255 (padrão 1/32; 0/F: nenhum)\n"
                "  --no-shadows      não traçar raios de sombra\n"
                "  --threads N       threads usadas (padrão: as threads de hardware da máquina)\n"
                "  --set nome=valor  define uma propriedade antes, p. ex. headlight=0 ou backfaceculling=1\n"
                "  --props ARQUIVO   carrega as propriedades de um arquivo INI antes\n"
                "  --timeout S       encerra um download que fica S segundos sem dados (padrão 30)\n"
                "  --max-download-mb N  o máximo que um download pode manter na memória, em MiB (padrão 1024)\n"
                "Um arquivo de modelo (OBJ, glTF, PLY, ...) é convertido antes na memória; --base-faces N define a base."},
    StringEntry{kStringRaytraceBadNumber, "%1 needs a whole number from %3 to %4, not \"%2\"",
                "%1 precisa de um número inteiro de %3 a %4, não \"%2\""},
    StringEntry{kStringRaytraceBadSize, "--size needs WIDTHxHEIGHT in pixels, 16..10240 on each side, not \"%1\"",
                "--size precisa de LARGURAxALTURA em pixels, 16..10240 em cada lado, não \"%1\""},
    StringEntry{kStringRaytraceBadAntialias,
                "--aa needs DEPTH/FACTOR, depth 0..4 and factor 0..255 (for example 1/32), not \"%1\"",
                "--aa precisa de NÚMERO/FATOR, número 0..4 e fator 0..255 (por exemplo 1/32), não \"%1\""},
    StringEntry{kStringRaytraceBadOutput, "-o needs a file name ending in .png or .tga, not \"%1\"",
                "-o precisa de um nome de arquivo terminado em .png ou .tga, não \"%1\""},
    StringEntry{kStringRaytraceNoMemory, "not enough memory to raytrace a %1 x %2 picture",
                "memória insuficiente para o raytrace de uma imagem de %1 x %2"},
    StringEntry{kStringRaytraceNoOctreeMemory, "not enough memory to build the octree of the scene's %1 faces",
                "memória insuficiente para construir a octree das %1 faces da cena"},
    StringEntry{kStringRaytraceCancelled, "raytrace cancelled: wrote the picture so far to %1 (%2 x %3)",
                "raytrace cancelado: a imagem obtida foi gravada em %1 (%2 x %3)"},
    StringEntry{kStringRaytraceWritten, "wrote %1 (%2 x %3) in %4", "gravado %1 (%2 x %3) em %4"},

    // Stream problems, in the order of StreamProblem.
    StringEntry{kStringStreamProblemFirst + 0, "%1: not a 3DP file (its first two bytes are not the signature 2C 0A)",
                "%1: não é um arquivo 3DP (seus dois primeiros bytes não são a assinatura 2C 0A)"},
    StringEntry{kStringStreamProblemFirst + 1, "%1: malformed 3DP file at byte 8 (scene header): scene chunk length %2 is below 57",
                "%1: arquivo 3DP malformado no byte 8 (cabeçalho da cena): comprimento do bloco da cena %2 é menor que 57"},
    StringEntry{kStringStreamProblemFirst + 2, "%1: malformed 3DP file %2", "%1: arquivo 3DP malformado %2"},
    StringEntry{kStringStreamProblemFirst + 3,
                "%1: malformed 3DP file at byte %2 (split record %3): object index %4 is outside the %5 objects; the refinement ends here",
                "%1: arquivo 3DP malformado no byte %2 (registro de divisão %3): índice de objeto %4 fora dos %5 objetos; o refinamento termina aqui"},
    StringEntry{kStringStreamProblemFirst + 4,
                "%1: malformed 3DP file at byte %2 (split record %3): moved-face count %4 is above 32767; the refinement ends here",
                "%1: arquivo 3DP malformado no byte %2 (registro de divisão %3): número de faces movidas %4 acima de 32767; o refinamento termina aqui"},
    StringEntry{kStringStreamProblemFirst + 5, "%1: malformed 3DP file %2; the refinement ends here",
                "%1: arquivo 3DP malformado %2; o refinamento termina aqui"},
    StringEntry{kStringStreamProblemFirst + 6, "%1: the download failed: %2", "%1: o download falhou: %2"},
    StringEntry{kStringStreamProblemFirst + 7, "%1: the stream ended after %2 bytes, before the 3DP header was complete",
                "%1: a transmissão terminou após %2 bytes, antes de o cabeçalho 3DP estar completo"},
    StringEntry{kStringStreamProblemFirst + 8,
                "%1: the stream ended after %2 bytes, before the base scene was complete (it needs %3)",
                "%1: a transmissão terminou após %2 bytes, antes de a cena base estar completa (ela precisa de %3)"},
    StringEntry{kStringStreamProblemFirst + 9,
                "%1: the stream ended inside split record %2 at byte %3 (%4 bytes of it arrived); the records before it are applied",
                "%1: a transmissão terminou dentro do registro de divisão %2 no byte %3 (%4 bytes dele chegaram); os registros anteriores foram aplicados"},
    StringEntry{kStringStreamProblemFirst + 10,
                "%1: material %2, map slot %3: the map name \"%4\" is refused (%5); it gets no texture",
                "%1: material %2, mapa %3: o nome de mapa \"%4\" é recusado (%5); ele fica sem textura"},
    StringEntry{kStringStreamProblemFirst + 11,
                "%1: texture %2 refused at byte %3 (WLM header): %4; the map gets no texture",
                "%1: textura %2 recusada no byte %3 (cabeçalho WLM): %4; o mapa fica sem textura"},
    StringEntry{kStringStreamProblemFirst + 12,
                "%1: texture %2 refused at byte %3 (level %4): %5; it stays grey and is drawn untextured",
                "%1: textura %2 recusada no byte %3 (nível %4): %5; ela fica cinza e é desenhada sem textura"},
    StringEntry{kStringStreamProblemFirst + 13, "%1: texture %2: the download failed: %3; it is drawn untextured",
                "%1: textura %2: o download falhou: %3; ela é desenhada sem textura"},
    StringEntry{kStringStreamProblemFirst + 14, "%1: there is not enough memory for the base scene; nothing is shown",
                "%1: não há memória suficiente para a cena base; nada é mostrado"},
    StringEntry{kStringStreamProblemFirst + 15,
                "%1: there is not enough memory for split record %3 at byte %2; the refinement ends here, the records before it are applied",
                "%1: não há memória suficiente para o registro de divisão %3 no byte %2; o refinamento termina aqui, os registros anteriores foram aplicados"},
    StringEntry{kStringStreamProblemFirst + 16,
                "%1: the base scene needs %2 bytes, more than the %3 a download may keep; nothing is shown (raise the limit with --max-download-mb)",
                "%1: a cena base precisa de %2 bytes, mais que os %3 que um download pode manter; nada é mostrado (aumente o limite com --max-download-mb)"},
    StringEntry{kStringStreamProblemFirst + 17,
                "%1: there is not enough memory to keep receiving it (%2 bytes arrived); the download is stopped",
                "%1: não há memória suficiente para continuar a recebê-lo (%2 bytes chegaram); o download foi interrompido"},
    StringEntry{kStringStreamProblemFirst + 18,
                "%1: the stream ended after split record %2 of the %3 the file announces; the records before it are applied",
                "%1: a transmissão terminou após o registro de divisão %2 dos %3 que o arquivo anuncia; os registros anteriores foram aplicados"},

    StringEntry{kStringReportScene, "Scene %1", "Cena %1"},
    StringEntry{kStringReportBounds, "bounds: min %1, max %2; centre %3; size %4",
                "limites: mínimo %1, máximo %2; centro %3; tamanho %4"},
    StringEntry{kStringReportView, "initial view: eye %1, target %2, up %3, field of view %4 degrees, near %5, far %6",
                "vista inicial: olho %1, alvo %2, cima %3, campo de visão %4 graus, perto %5, longe %6"},
    StringEntry{kStringReportCameras, "cameras: %1", "câmeras: %1"},
    StringEntry{kStringReportCamera, "  camera %1 \"%2\": eye %3, target %4, field of view %5 degrees",
                "  câmera %1 \"%2\": olho %3, alvo %4, campo de visão %5 graus"},
    StringEntry{kStringReportLights, "lights: %1", "luzes: %1"},
    StringEntry{kStringReportLight, "  light %1 \"%2\": %3, colour %4, position %5",
                "  luz %1 \"%2\": %3, cor %4, posição %5"},
    StringEntry{kStringReportOmni, "omni", "omni"},
    StringEntry{kStringReportSpot, "spot towards %1, hotspot cosine %2, falloff cosine %3",
                "spot para %1, cosseno do hotspot %2, cosseno do falloff %3"},
    StringEntry{kStringReportMaterials, "materials: %1", "materiais: %1"},
    StringEntry{kStringReportMaterial, "  material %1 \"%2\": %3", "  material %1 \"%2\": %3"},
    StringEntry{kStringReportNoMaps, "no maps", "sem mapas"},
    StringEntry{kStringReportMap, "map slot %1 \"%2\" (texture %3)", "mapa %1 \"%2\" (textura %3)"},
    StringEntry{kStringReportObjects, "objects: %1", "objetos: %1"},
    StringEntry{kStringReportObject,
                "  object %1 \"%2\": %3 vertex %{3:slot|slots}, %4 face %{4:slot|slots}; base %5 %{5:vertex|vertices}, %6 %{6:face|faces}; "
                "present %7 %{7:vertex|vertices}, %8 %{8:face|faces}; %9 %{9:group|groups}",
                "  objeto %1 \"%2\": %3 %{3:posição|posições} de vértice, %4 %{4:posição|posições} de face; base %5 %{5:vértice|vértices}, %6 %{6:face|faces}; "
                "presentes %7 %{7:vértice|vértices}, %8 %{8:face|faces}; %9 %{9:grupo|grupos}"},
    StringEntry{kStringReportObjectSplits, "    splits: %1 announced, %2 received, %3 applied",
                "    divisões: %1 anunciadas, %2 recebidas, %3 aplicadas"},
    StringEntry{kStringReportRefinement,
                "refinement: %1 %{1:split|splits} announced by the file, %2 received, %3 applied, over %4 %{4:redraw|redraws}",
                "refinamento: %1 %{1:divisão anunciada|divisões anunciadas} pelo arquivo, %2 %{2:recebida|recebidas}, %3 %{3:aplicada|aplicadas}, em %4 %{4:redesenho|redesenhos}"},
    StringEntry{kStringReportTextures, "textures: %1", "texturas: %1"},
    StringEntry{kStringReportStaticEnd, "StaticDownloadEnd fired: %1", "StaticDownloadEnd disparado: %1"},
    StringEntry{kStringReportDownloadEnd, "DownloadEnd fired: %1", "DownloadEnd disparado: %1"},
    StringEntry{kStringYes, "yes", "sim"},
    StringEntry{kStringNo, "no", "não"},
    StringEntry{kStringReportBytes, "%1 %{1:byte|bytes} received", "%1 %{1:byte recebido|bytes recebidos}"},
    StringEntry{kStringReportGroup, "    group %1: anchor face %2, %3 %{3:face|faces}, %4 %{4:vertex|vertices}, %5 %{5:split|splits} applied",
                "    grupo %1: face âncora %2, %3 %{3:face|faces}, %4 %{4:vértice|vértices}, %5 %{5:divisão aplicada|divisões aplicadas}"},
    StringEntry{kStringWatchLine, "%1 %{1:byte|bytes}: %2 %{2:face|faces}, %3 %{3:split|splits} applied", "%1 %{1:byte|bytes}: %2 %{2:face|faces}, %3 %{3:divisão aplicada|divisões aplicadas}"},
    StringEntry{kStringReportTexture, "  texture %1 \"%2\": %3 x %4, complete: %5; used by %6",
                "  textura %1 \"%2\": %3 x %4, completa: %5; usada por %6"},
    StringEntry{kStringReportTextureUse, "material %1 map slot %2", "material %1 mapa %2"},
    StringEntry{kStringReportTextureUnused, "no map slot", "nenhum mapa"},

    // The viewer window.
    StringEntry{kStringMenuFile, "&File", "&Arquivo"},
    StringEntry{kStringMenuOpen, "&Open...", "&Abrir..."},
    StringEntry{kStringMenuOpenUrl, "Open &URL...", "Abrir &URL..."},
    StringEntry{kStringMenuSave, "&Save...", "&Salvar..."},
    StringEntry{kStringMenuSave3dp, "Save as &3DP...", "Salvar como &3DP..."},
    StringEntry{kStringMenuSave3ds, "Save as 3D&S...", "Salvar como 3D&S..."},
    StringEntry{kStringMenuRaytrace, "&Raytrace...", "&Traçado de raios (raytrace)..."},
    StringEntry{kStringMenuProperties, "&Properties...", "&Propriedades..."},
    StringEntry{kStringMenuQuit, "&Quit", "&Sair"},
    StringEntry{kStringMenuView, "&View", "&Exibir"},
    StringEntry{kStringMenuDrawingMode, "&Drawing mode", "Modo de &desenho"},
    StringEntry{kStringMenuSmooth, "&Smooth shading", "Sombreamento &suave"},
    StringEntry{kStringMenuCulling, "Back-face &culling", "Eliminação de faces de &trás"},
    StringEntry{kStringMenuDither, "&Dither", "&Dither"},
    StringEntry{kStringMenuAntialias, "&Antialiased points and lines", "Pontos e linhas com &antialiasing"},
    StringEntry{kStringMenuHeadlight, "&Headlight", "&Headlight (luz na câmera)"},
    StringEntry{kStringMenuTextureInterpolation, "Texture &interpolation", "&Interpolação de texturas"},
    StringEntry{kStringMenuBackground, "&Background colour...", "Cor de &fundo..."},
    StringEntry{kStringMenuAmbient, "A&mbient light...", "Luz a&mbiente..."},
    StringEntry{kStringMenuResetView, "&Reset view", "&Restaurar vista"},
    StringEntry{kStringMenuInteraction, "&Interaction", "&Interação"},
    StringEntry{kStringMenuSelectionMode, "&Selection mode", "Modo de &seleção"},
    StringEntry{kStringMenuSelectGlide, "&Glide to the picked face", "&Deslizar até a face escolhida"},
    StringEntry{kStringMenuSelectMaterial, "Select &material", "Selecionar &material"},
    StringEntry{kStringMenuSelectPan, "&Pan", "&Deslocar"},
    StringEntry{kStringMenuSelectMove, "&Move", "&Mover"},
    StringEntry{kStringMenuSelectLook, "&Look around", "&Olhar em volta"},
    StringEntry{kStringMenuGlideDuration, "Glide &duration...", "&Duração do deslizamento..."},
    StringEntry{kStringMenuHelp, "&Help", "A&juda"},
    StringEntry{kStringMenuAbout, "&About Vistrel...", "&Sobre o Vistrel..."},
    StringEntry{kStringOpenUrlTitle, "Open URL", "Abrir URL"},
    StringEntry{kStringOpenUrlLabel, "URL or path of a 3DP scene:", "URL ou caminho de uma cena 3DP:"},
    StringEntry{kStringGlideTitle, "Glide duration", "Duração do deslizamento"},
    StringEntry{kStringGlideLabel, "Milliseconds:", "Milissegundos:"},
    StringEntry{kStringStatusDownload, "%1 of %2 bytes, %3 of %4 splits applied, %5 %{5:texture|textures}", "%1 de %2 bytes, %3 de %4 divisões aplicadas, %5 %{5:textura|texturas}"},
    StringEntry{kStringStatusStaticEnd, "Base scene shown; refining as the rest arrives", "Cena base exibida; refinando conforme o resto chega"},
    StringEntry{kStringStatusDownloadEnd, "Scene and textures loaded", "Cena e texturas carregadas"},
    StringEntry{kStringStatusEmpty, "No scene: open a .3dp file (File > Open) or drop one here", "Nenhuma cena: abra um arquivo .3dp (Arquivo > Abrir) ou solte um aqui"},
    StringEntry{kStringMaterialPicked, "Material %1 selected: %2", "Material %1 selecionado: %2"},
    // vistrel convert
    StringEntry{kStringConvertUsage,
                "usage: vistrel convert IN OUT.3dp [--base-faces N | --base-ratio R] [--up AXIS]\n"
                "                       [--camera auto|source|framing] [--crease DEG] [--verbose] [--lang en|pt_BR]\n"
                "  Reads a mesh file (OBJ with MTL, PLY, STL, OFF, glTF/GLB, 3DS, Collada, ...) and\n"
                "  writes a progressive 3DP scene: a coarse base mesh that streams first, then the\n"
                "  vertex splits that refine it back to the full mesh. Its textures are written\n"
                "  beside it as WLM files.\n"
                "  --base-faces N  faces of the base meshes, for the whole scene\n"
                "  --base-ratio R  base faces as a fraction of the input's, 0 < R <= 1 (default 0.05)\n"
                "  --up AXIS       the model's up axis in its file: x, y, z, -x, -y or -z (default:\n"
                "                  what the file declares; y for OBJ, z for PLY, STL and OFF)\n"
                "  --camera C      auto (default): the model's cameras, after a three-quarter view of\n"
                "                  its own when the model has none or the first sees none of it;\n"
                "                  source: the model's cameras only; framing: the view of its own first\n"
                "  --crease DEG    edges where faces meet at more than DEG degrees stay hard, whatever\n"
                "                  normals the model has (default: the model's normals, else 40)\n"
                "  --verbose       every note and warning, not one line per kind\n",
                "uso: vistrel convert ENTRADA SAIDA.3dp [--base-faces N | --base-ratio R] [--up EIXO]\n"
                "                     [--camera auto|source|framing] [--crease GRAUS] [--verbose] [--lang en|pt_BR]\n"
                "  Lê um arquivo de malha (OBJ com MTL, PLY, STL, OFF, glTF/GLB, 3DS, Collada, ...) e\n"
                "  grava uma cena 3DP progressiva: uma malha base simplificada, transmitida primeiro,\n"
                "  e depois as divisões de vértices que a refinam até a malha completa. As texturas\n"
                "  são gravadas ao lado como arquivos WLM.\n"
                "  --base-faces N  faces das malhas base, para a cena inteira\n"
                "  --base-ratio R  faces da base como fração das da entrada, 0 < R <= 1 (padrão 0.05)\n"
                "  --up EIXO       o eixo para cima do modelo no seu arquivo: x, y, z, -x, -y ou -z\n"
                "                  (padrão: o que o arquivo declara; y para OBJ, z para PLY, STL e OFF)\n"
                "  --camera C      auto (padrão): as câmeras do modelo, depois de uma vista de três\n"
                "                  quartos própria quando o modelo não tem nenhuma ou a primeira não o\n"
                "                  vê; source: só as câmeras do modelo; framing: a vista própria primeiro\n"
                "  --crease GRAUS  arestas onde as faces se encontram a mais de GRAUS graus ficam vivas,\n"
                "                  sejam quais forem as normais do modelo (padrão: as normais do modelo,\n"
                "                  senão 40)\n"
                "  --verbose       todas as observações e avisos, não uma linha por tipo\n"},
    StringEntry{kStringConvertBadBaseFaces, "--base-faces wants a whole number above 0, not \"%1\"",
                "--base-faces precisa de um número inteiro acima de 0, não \"%1\""},
    StringEntry{kStringConvertBadBaseRatio, "--base-ratio wants a number above 0 and at most 1, not \"%1\"",
                "--base-ratio precisa de um número acima de 0 e no máximo 1, não \"%1\""},
    StringEntry{kStringConvertThirdFile, "one input and one output file, please: \"%1\" is a third",
                "informe um arquivo de entrada e um de saída: \"%1\" seria um terceiro"},
    StringEntry{kStringConvertBothBaseSizes, "give --base-faces or --base-ratio, not both",
                "use --base-faces ou --base-ratio, não os dois"},
    StringEntry{kStringConvertNeedsFiles, "needs an input and an output file (see --help)",
                "precisa de um arquivo de entrada e um de saída (veja --help)"},
    StringEntry{kStringConvertWarning, "warning: %1", "aviso: %1"},
    StringEntry{kStringConvertBadUp, "--up wants x, y, z, -x, -y or -z, not \"%1\"",
                "--up precisa de x, y, z, -x, -y ou -z, não \"%1\""},
    StringEntry{kStringConvertBadCamera, "--camera wants auto, source or framing, not \"%1\"",
                "--camera precisa de auto, source ou framing, não \"%1\""},
    StringEntry{kStringConvertBadCrease, "--crease wants an angle from 0 to 180 degrees, not \"%1\"",
                "--crease precisa de um ângulo de 0 a 180 graus, não \"%1\""},
    StringEntry{kStringConvertMoreLikeIt, "%1 (and %2 more like it; --verbose shows them)",
                "%1 (e mais %2 assim; --verbose mostra todos)"},
    StringEntry{kStringConvertingModel, "converting", "convertendo"},
    StringEntry{kStringOpenedModel, "%1: converted in memory: %2 %{2:object|objects}, %3 %{3:face|faces}",
                "%1: convertido na memória: %2 %{2:objeto|objetos}, %3 %{3:face|faces}"},
    StringEntry{kStringConvertingProgress, "converting %1: %2 %%", "convertendo %1: %2 %%"},
    StringEntry{kStringConvertNote, "note: %1", "observação: %1"},
    StringEntry{kStringConvertBuilding, "building", "construindo"},
    StringEntry{kStringConvertSummary, "%1: %2 %{2:object|objects}, %3 %{3:face|faces}, base %4 %{4:face|faces}, %5 %{5:split|splits}",
                "%1: %2 %{2:objeto|objetos}, %3 %{3:face|faces}, base de %4 %{4:face|faces}, %5 %{5:divisão|divisões}"},
    // vistrel wlm
    StringEntry{kStringWlmUsage,
                "usage: vistrel wlm encode IN OUT.wlm [--levels N] [--quant F] [--base WxH]\n"
                "       vistrel wlm decode IN.wlm OUT.png\n"
                "       vistrel wlm info IN.wlm\n"
                "       (each with [--lang en|pt_BR])\n"
                "  encode  IN is a PNG, JPEG, BMP or TGA image. --levels N: refinement levels (0..16,\n"
                "          default 4; 0 stores the image as its base alone). --base WxH: instead of\n"
                "          --levels, as few levels as bring the base within W x H. --quant F: growth of\n"
                "          the detail step towards the finest level (0..4096, default 8; 0 is finest).\n"
                "  decode  writes the decoded image (PNG, or any format Qt writes, by OUT's extension).\n"
                "  info    prints the header and each level's size, packed sizes and byte counts.\n",
                "uso: vistrel wlm encode ENTRADA SAIDA.wlm [--levels N] [--quant F] [--base LxA]\n"
                "     vistrel wlm decode ENTRADA.wlm SAIDA.png\n"
                "     vistrel wlm info ENTRADA.wlm\n"
                "     (cada um com [--lang en|pt_BR])\n"
                "  encode  ENTRADA é uma imagem PNG, JPEG, BMP ou TGA. --levels N: níveis de refinamento\n"
                "          (0..16, padrão 4; 0 guarda a imagem só como base). --base LxA: em vez de\n"
                "          --levels, o mínimo de níveis que deixa a base dentro de L x A. --quant F:\n"
                "          crescimento do passo de detalhe rumo ao nível mais fino (0..4096, padrão 8;\n"
                "          0 é o mais fino).\n"
                "  decode  grava a imagem decodificada (PNG, ou qualquer formato que o Qt grava, pela\n"
                "          extensão de SAIDA).\n"
                "  info    mostra o cabeçalho e, de cada nível, o tamanho, os tamanhos compactados e\n"
                "          as contagens de bytes.\n"},
    StringEntry{kStringWlmEncodeNeedsFiles, "encode needs IN and OUT.wlm", "encode precisa de ENTRADA e SAIDA.wlm"},
    StringEntry{kStringWlmNeedsValue, "%1 needs a value", "%1 precisa de um valor"},
    StringEntry{kStringWlmBadLevels, "--levels takes 0..%1, not '%2'", "--levels aceita 0..%1, não '%2'"},
    StringEntry{kStringWlmBadQuant, "--quant takes 0..%1, not '%2'", "--quant aceita 0..%1, não '%2'"},
    StringEntry{kStringWlmBadBase, "--base takes WxH, not '%1'", "--base aceita LxA, não '%1'"},
    StringEntry{kStringWlmUnknownOption, "unknown option '%1'", "opção desconhecida '%1'"},
    StringEntry{kStringWlmLevelsOrBase, "give either --levels or --base, not both", "use --levels ou --base, não os dois"},
    StringEntry{kStringWlmNotAnImage, "%1: not an image Qt can read", "%1: não é uma imagem que o Qt consiga ler"},
    StringEntry{kStringWlmCannotHold, "%1: cannot hold %2 x %3 pixels", "%1: não há memória para %2 x %3 pixels"},
    StringEntry{kStringWlmBaseTooManyLevels, "--base %1x%2 needs too many levels", "--base %1x%2 exige níveis demais"},
    StringEntry{kStringWlmCannotRead, "%1: cannot read the file", "%1: não foi possível ler o arquivo"},
    StringEntry{kStringWlmDecodeNeedsFiles, "decode needs IN.wlm and OUT.png", "decode precisa de ENTRADA.wlm e SAIDA.png"},
    StringEntry{kStringWlmCannotWriteImage, "%1: cannot write the image", "%1: não foi possível gravar a imagem"},
    StringEntry{kStringWlmInfoNeedsFile, "info needs IN.wlm", "info precisa de ENTRADA.wlm"},
    StringEntry{kStringWlmInfoHeader, "%1: WLM %2 x %3, base %4 x %5, %6 refinement levels, quant factor %7, %8 bytes",
                "%1: WLM %2 x %3, base %4 x %5, %6 níveis de refinamento, fator de quantização %7, %8 bytes"},
    StringEntry{kStringWlmInfoBaseLevel, "level 0: %1 x %2, coded block L=%3, record at byte %4, %5 bytes",
                "nível 0: %1 x %2, bloco codificado L=%3, registro no byte %4, %5 bytes"},
    StringEntry{kStringWlmInfoLevel,
                "level %1: %2 x %3, packed luma %4 chroma %5, coded L1=%6 L2=%7, record at byte %8, %9 bytes",
                "nível %1: %2 x %3, luma compactada %4 croma %5, codificado L1=%6 L2=%7, registro no byte %8, %9 bytes"},
    StringEntry{kStringWlmMissingSubcommand, "missing subcommand", "falta o subcomando"},
    StringEntry{kStringWlmUnknownSubcommand, "unknown subcommand '%1'", "subcomando desconhecido '%1'"},
    StringEntry{kStringWlmRefusedInHeader, "%1: %2 (header, byte offset %3)", "%1: %2 (cabeçalho, byte %3)"},
    StringEntry{kStringWlmRefusedInLevel, "%1: %2 (level %3, byte offset %4)", "%1: %2 (nível %3, byte %4)"},
    // Properties set from text
    StringEntry{kStringUnknownProperty, "unknown property \"%1\" (did you mean \"%2\"?)",
                "propriedade desconhecida \"%1\" (você quis dizer \"%2\"?)"},
    StringEntry{kStringPropertyNeedsBool, "%1 needs 0 or 1, not \"%2\"", "%1 precisa de 0 ou 1, não \"%2\""},
    StringEntry{kStringPropertyNeedsWholeNumber, "%1 needs a whole number, not \"%2\"",
                "%1 precisa de um número inteiro, não \"%2\""},
    StringEntry{kStringPropertyNeedsColour, "%1 needs an OLE colour such as 0x00BBGGRR, not \"%2\"",
                "%1 precisa de uma cor OLE como 0x00BBGGRR, não \"%2\""},
    StringEntry{kStringSetNeedsAssignment, "--set needs name=value, not \"%1\"", "--set precisa de nome=valor, não \"%1\""},
    StringEntry{kStringPropertyOutOfRange, "%1 needs a whole number from %2 to %3, not \"%4\"",
                "%1 precisa de um número inteiro de %2 a %3, não \"%4\""},
    StringEntry{kStringPropsFileUnreadable, "%1: cannot read the property file", "%1: não foi possível ler o arquivo de propriedades"},
    StringEntry{kStringPropsUnknownSection, "%1: unknown section [%2] (the properties go under [vistrel])",
                "%1: seção desconhecida [%2] (as propriedades ficam em [vistrel])"},
    StringEntry{kStringPropsBadEntry, "%1: %2", "%1: %2"},
    // Importer and builder reports, in the order of AuthoringProblem.
    StringEntry{kStringAuthoringProblemFirst + 0, "%1: cannot be read as a mesh file",
                "%1: não pode ser lido como arquivo de malha"},
    StringEntry{kStringAuthoringProblemFirst + 1, "%1: cannot be read as a mesh file (%2)",
                "%1: não pode ser lido como arquivo de malha (%2)"},
    StringEntry{kStringAuthoringProblemFirst + 2, "%1: holds no triangles", "%1: não contém triângulos"},
    StringEntry{kStringAuthoringProblemFirst + 3, "the scene has %1 materials; at most %2 fit",
                "a cena tem %1 materiais; cabem no máximo %2"},
    StringEntry{kStringAuthoringProblemFirst + 4, "mesh \"%1\" has no triangles", "a malha \"%1\" não tem triângulos"},
    StringEntry{kStringAuthoringProblemFirst + 5, "mesh \"%1\" is too large (more than 2^31 vertices or faces)",
                "a malha \"%1\" é grande demais (mais de 2^31 vértices ou faces)"},
    StringEntry{kStringAuthoringProblemFirst + 6, "mesh \"%1\" has texture coordinates for some vertices only",
                "a malha \"%1\" tem coordenadas de textura só em alguns vértices"},
    StringEntry{kStringAuthoringProblemFirst + 7, "mesh \"%1\" triangle %2 names vertex %3 of %4",
                "o triângulo %2 da malha \"%1\" se refere ao vértice %3 de %4"},
    StringEntry{kStringAuthoringProblemFirst + 8, "mesh \"%1\" triangle %2 names a vertex twice",
                "o triângulo %2 da malha \"%1\" usa o mesmo vértice duas vezes"},
    StringEntry{kStringAuthoringProblemFirst + 9, "mesh \"%1\" vertex %2 has a coordinate that is not finite",
                "o vértice %2 da malha \"%1\" tem uma coordenada que não é finita"},
    StringEntry{kStringAuthoringProblemFirst + 10, "mesh \"%1\" vertex %2 is used by no triangle",
                "o vértice %2 da malha \"%1\" não é usado por nenhum triângulo"},
    StringEntry{kStringAuthoringProblemFirst + 11, "mesh \"%1\": dropped %2 degenerate triangles",
                "malha \"%1\": %2 triângulos degenerados descartados"},
    StringEntry{kStringAuthoringProblemFirst + 12,
                "material \"%1\": map \"%2\" is not a file inside the model's folder; left out",
                "material \"%1\": o mapa \"%2\" não é um arquivo dentro da pasta do modelo; foi deixado de fora"},
    StringEntry{kStringAuthoringProblemFirst + 13,
                "light \"%1\" is neither a point, a spot nor a directional light; left out",
                "a luz \"%1\" não é pontual, spot nem direcional; foi deixada de fora"},
    StringEntry{kStringAuthoringProblemFirst + 14,
                "mesh \"%1\": base has %2 faces, above the %3 asked for (boundaries, texture seams and small "
                "components are kept whole)",
                "malha \"%1\": a base tem %2 faces, acima das %3 pedidas (bordas, costuras de textura e "
                "componentes pequenos são mantidos inteiros)"},
    StringEntry{kStringAuthoringProblemFirst + 15, "the model's up axis %1 becomes the viewer's up (--up chooses another)",
                "o eixo %1 do modelo vira o eixo para cima do visualizador (--up escolhe outro)"},
    StringEntry{kStringAuthoringProblemFirst + 16, "material \"%1\": texture \"%2\" not found (looked for %3); left out",
                "material \"%1\": textura \"%2\" não encontrada (procurada em %3); foi deixada de fora"},
    StringEntry{kStringAuthoringProblemFirst + 17, "material \"%1\": %2 cannot be read as an image (%3); left out",
                "material \"%1\": %2 não pode ser lido como imagem (%3); foi deixado de fora"},
    StringEntry{kStringAuthoringProblemFirst + 18,
                "material \"%1\": %2 is %3 x %4 pixels, more than %5 on a side; left out",
                "material \"%1\": %2 tem %3 x %4 pixels, mais de %5 de lado; foi deixado de fora"},
    StringEntry{kStringAuthoringProblemFirst + 19, "texture %1 written as %2", "textura %1 gravada como %2"},
    StringEntry{kStringAuthoringProblemFirst + 20, "material \"%1\": embedded texture %2 written as %3",
                "material \"%1\": textura embutida %2 gravada como %3"},
    StringEntry{kStringAuthoringProblemFirst + 21,
                "another texture is called %1 already; this one is written as %2",
                "outra textura já se chama %1; esta é gravada como %2"},
    StringEntry{kStringAuthoringProblemFirst + 22, "the model has no camera: a three-quarter view of the whole model comes first",
                "o modelo não tem câmera: uma vista de três quartos do modelo inteiro vem primeiro"},
    StringEntry{kStringAuthoringProblemFirst + 23,
                "camera \"%1\" sees none of the model: a three-quarter view of the whole model comes first",
                "a câmera \"%1\" não vê nada do modelo: uma vista de três quartos do modelo inteiro vem primeiro"},
    StringEntry{kStringAuthoringProblemFirst + 24, "%1: reading it needs more than %2 MiB of memory; refused",
                "%1: lê-lo precisa de mais de %2 MiB de memória; recusado"},
    StringEntry{kStringAuthoringProblemFirst + 25, "%1: the importer stopped on this file (signal %2)",
                "%1: o importador parou neste arquivo (sinal %2)"},
    StringEntry{kStringAuthoringProblemFirst + 26, "%1: the output would replace the input; choose another output file",
                "%1: a saída substituiria a entrada; escolha outro arquivo de saída"},
    StringEntry{kStringAuthoringProblemFirst + 27, "%1: the importer found no end in %2 s of processor time; refused",
                "%1: o importador não terminou em %2 s de processamento; recusado"},

    // Map images the converter could not turn into WLM files.
    StringEntry{kStringMapImageUnreadable, "%1: cannot be read as an image", "%1: não pode ser lido como imagem"},
    StringEntry{kStringMapFolderUncreatable, "%1: cannot be created", "%1: não pode ser criado"},
    StringEntry{kStringMapImageUnwritable, "%1: %2", "%1: %2"},
    // Why a WLM file, or an image given to the WLM encoder, was refused: in the order of WlmProblem.
    StringEntry{kStringWlmProblemFirst + 0, "end of data inside the 40-byte header",
                "fim dos dados dentro do cabeçalho de 40 bytes"},
    StringEntry{kStringWlmProblemFirst + 1, "not a WLM file: magic %1, expected %2",
                "não é um arquivo WLM: número mágico %1, esperado %2"},
    StringEntry{kStringWlmProblemFirst + 2, "width %1 is above the largest allowed value, 2147483647", "a largura %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 3, "height %1 is above the largest allowed value, 2147483647", "a altura %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 4, "base width %1 is above the largest allowed value, 2147483647", "a largura da base %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 5, "base height %1 is above the largest allowed value, 2147483647", "a altura da base %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 6, "level count %1 is above the largest allowed value, 2147483647", "o número de níveis %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 7, "quant factor %1 is above the largest allowed value, 2147483647", "o fator de quantização %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 8, "base working-buffer size %1 is above the largest allowed value, 2147483647",
                "o tamanho do buffer de trabalho da base %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 9, "image width %1 is not within 1..%2",
                "a largura da imagem %1 não está entre 1 e %2"},
    StringEntry{kStringWlmProblemFirst + 10, "image height %1 is not within 1..%2",
                "a altura da imagem %1 não está entre 1 e %2"},
    StringEntry{kStringWlmProblemFirst + 11, "base width %1 is not within 1..image width",
                "a largura da base %1 não está entre 1 e a largura da imagem"},
    StringEntry{kStringWlmProblemFirst + 12, "base height %1 is not within 1..image height",
                "a altura da base %1 não está entre 1 e a altura da imagem"},
    StringEntry{kStringWlmProblemFirst + 13, "no refinement levels, yet the base image is smaller than the image",
                "não há níveis de refinamento, mas a imagem base é menor que a imagem"},
    StringEntry{kStringWlmProblemFirst + 14, "base working-buffer size %1 cannot hold the base image and its trailer",
                "o tamanho do buffer de trabalho da base, %1, não comporta a imagem base e seu trailer"},
    StringEntry{kStringWlmProblemFirst + 15, "cannot allocate %1 x %2 pixels", "não há memória para %1 x %2 pixels"},
    StringEntry{kStringWlmProblemFirst + 16, "%1 refinement levels cannot fit in the %2 bytes that follow",
                "%1 níveis de refinamento não cabem nos %2 bytes seguintes"},
    StringEntry{kStringWlmProblemFirst + 17, "the texture has no rows of the image's size to decode into",
                "a textura não tem linhas do tamanho da imagem para receber a decodificação"},
    StringEntry{kStringWlmProblemFirst + 18, "every level has been decoded already",
                "todos os níveis já foram decodificados"},
    StringEntry{kStringWlmProblemFirst + 19, "working-buffer size %1 cannot hold the base image and its trailer",
                "o tamanho do buffer de trabalho, %1, não comporta a imagem base e seu trailer"},
    StringEntry{kStringWlmProblemFirst + 20, "end of data before the base block's byte count",
                "fim dos dados antes da contagem de bytes do bloco da base"},
    StringEntry{kStringWlmProblemFirst + 21, "base block's byte count %1 is above the largest allowed value, 2147483647",
                "a contagem de bytes do bloco da base %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 22, "end of data at the start of the base block",
                "fim dos dados no início do bloco da base"},
    StringEntry{kStringWlmProblemFirst + 23, "end of data inside the base block (block starts at byte %1, row %2)",
                "fim dos dados dentro do bloco da base (o bloco começa no byte %1, linha %2)"},
    StringEntry{kStringWlmProblemFirst + 24, "end of data before the trailer (the next level's working-buffer size)",
                "fim dos dados antes do trailer (o tamanho do buffer de trabalho do próximo nível)"},
    StringEntry{kStringWlmProblemFirst + 25, "trailer (the next level's working-buffer size) %1 is above the largest allowed value, 2147483647",
                "o trailer (o tamanho do buffer de trabalho do próximo nível) %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 26, "end of data before the level width",
                "fim dos dados antes da largura do nível"},
    StringEntry{kStringWlmProblemFirst + 27, "level width %1 is above the largest allowed value, 2147483647", "a largura do nível %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 28, "end of data before the level height",
                "fim dos dados antes da altura do nível"},
    StringEntry{kStringWlmProblemFirst + 29, "level height %1 is above the largest allowed value, 2147483647", "a altura do nível %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 30, "end of data before the luma packed size",
                "fim dos dados antes do tamanho compactado da luma"},
    StringEntry{kStringWlmProblemFirst + 31, "luma packed size %1 is above the largest allowed value, 2147483647",
                "o tamanho compactado da luma %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 32, "end of data before the chroma packed size",
                "fim dos dados antes do tamanho compactado da croma"},
    StringEntry{kStringWlmProblemFirst + 33, "chroma packed size %1 is above the largest allowed value, 2147483647",
                "o tamanho compactado da croma %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 34, "level size %1 x %2 is not within the image's",
                "o tamanho do nível, %1 x %2, ultrapassa o da imagem"},
    StringEntry{kStringWlmProblemFirst + 35, "level size %1 x %2 does not double the previous level's %3 x %4",
                "o tamanho do nível, %1 x %2, não é o dobro do nível anterior, %3 x %4"},
    StringEntry{kStringWlmProblemFirst + 36, "the last level's size %1 x %2 is not the image's",
                "o tamanho do último nível, %1 x %2, não é o da imagem"},
    StringEntry{kStringWlmProblemFirst + 37, "luma packed size %1 exceeds what %2 coefficients can need",
                "o tamanho compactado da luma, %1, passa do que %2 coeficientes podem exigir"},
    StringEntry{kStringWlmProblemFirst + 38, "chroma packed size %1 exceeds what %2 coefficients can need",
                "o tamanho compactado da croma, %1, passa do que %2 coeficientes podem exigir"},
    StringEntry{kStringWlmProblemFirst + 39, "working-buffer size %1 cannot hold the %2 bytes of the level and its trailer",
                "o tamanho do buffer de trabalho, %1, não comporta os %2 bytes do nível e de seu trailer"},
    StringEntry{kStringWlmProblemFirst + 40, "end of data before the luma block's byte count",
                "fim dos dados antes da contagem de bytes do bloco de luma"},
    StringEntry{kStringWlmProblemFirst + 41, "luma block's byte count %1 is above the largest allowed value, 2147483647",
                "a contagem de bytes do bloco de luma %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 42, "end of data before the chroma block's byte count",
                "fim dos dados antes da contagem de bytes do bloco de croma"},
    StringEntry{kStringWlmProblemFirst + 43, "chroma block's byte count %1 is above the largest allowed value, 2147483647",
                "a contagem de bytes do bloco de croma %1 passa do maior valor permitido, 2147483647"},
    StringEntry{kStringWlmProblemFirst + 44, "end of data inside the luma block (block starts at byte %1)",
                "fim dos dados dentro do bloco de luma (o bloco começa no byte %1)"},
    StringEntry{kStringWlmProblemFirst + 45, "end of data inside the chroma block (block starts at byte %1)",
                "fim dos dados dentro do bloco de croma (o bloco começa no byte %1)"},
    StringEntry{kStringWlmProblemFirst + 46, "zero runs expand past the level's coefficients (luma)",
                "as sequências de zeros ultrapassam os coeficientes do nível (luma)"},
    StringEntry{kStringWlmProblemFirst + 47, "a literal run goes past the end of the packed stream (luma)",
                "uma sequência literal passa do fim do fluxo compactado (luma)"},
    StringEntry{kStringWlmProblemFirst + 48, "the packed stream ends before the level's coefficients are complete (luma)",
                "o fluxo compactado termina antes de os coeficientes do nível estarem completos (luma)"},
    StringEntry{kStringWlmProblemFirst + 49, "zero runs expand past the level's coefficients (chroma)",
                "as sequências de zeros ultrapassam os coeficientes do nível (croma)"},
    StringEntry{kStringWlmProblemFirst + 50, "a literal run goes past the end of the packed stream (chroma)",
                "uma sequência literal passa do fim do fluxo compactado (croma)"},
    StringEntry{kStringWlmProblemFirst + 51, "the packed stream ends before the level's coefficients are complete (chroma)",
                "o fluxo compactado termina antes de os coeficientes do nível estarem completos (croma)"},
    StringEntry{kStringWlmProblemFirst + 52, "the image has no rows of 3-byte RGB pixels",
                "a imagem não tem linhas de pixels RGB de 3 bytes"},
    StringEntry{kStringWlmProblemFirst + 53, "the image is larger than %1 pixels in a direction",
                "a imagem tem mais de %1 pixels em uma das direções"},
    StringEntry{kStringWlmProblemFirst + 54, "the level count must be within 0..%1",
                "o número de níveis precisa estar entre 0 e %1"},
    StringEntry{kStringWlmProblemFirst + 55, "the quant factor must be within 0..%1",
                "o fator de quantização precisa estar entre 0 e %1"},
    StringEntry{kStringWlmProblemFirst + 56, "cannot allocate the working image",
                "não há memória para a imagem de trabalho"},
    StringEntry{kStringWlmProblemFirst + 57, "cannot create %1", "não foi possível criar %1"},
    StringEntry{kStringWlmProblemFirst + 58, "cannot write all of %1", "não foi possível gravar %1 por completo"},

    StringEntry{kStringMapNameProblemFirst + 0, "the name is safe", "o nome é seguro"},
    StringEntry{kStringMapNameProblemFirst + 1, "it is empty", "ele está vazio"},
    StringEntry{kStringMapNameProblemFirst + 2, "it is an absolute path", "ele é um caminho absoluto"},
    StringEntry{kStringMapNameProblemFirst + 3, "it starts with a URL scheme or a drive letter",
                "ele começa com um esquema de URL ou uma letra de unidade"},
    StringEntry{kStringMapNameProblemFirst + 4, "it has a \"..\" part, which leaves the scene's folder",
                "ele tem uma parte \"..\", que sai da pasta da cena"},
    StringEntry{kStringMapNameProblemFirst + 5, "it has a \".\" part", "ele tem uma parte \".\""},
    StringEntry{kStringMapNameProblemFirst + 6, "it has an empty part (two separators in a row, or one at the end)",
                "ele tem uma parte vazia (dois separadores seguidos, ou um no fim)"},
    StringEntry{kStringMapNameProblemFirst + 7,
                "a part of it decodes (%%XX) to a separator, \".\", \"..\" or a control character",
                "uma parte dele se decodifica (%%XX) em um separador, \".\", \"..\" ou um caractere de controle"},
    StringEntry{kStringMapNameProblemFirst + 8, "it holds '?' or '#'", "ele contém '?' ou '#'"},
    StringEntry{kStringMapNameProblemFirst + 9, "it holds a control character", "ele contém um caractere de controle"},
    StringEntry{kStringMapNameProblemFirst + 10, "the scene's own location has a scheme no texture is fetched over",
                "o local da própria cena tem um esquema pelo qual nenhuma textura é buscada"},
    StringEntry{kStringMapNameProblemFirst + 11, "joined to the scene's location it leaves the scene's folder",
                "unido ao local da cena, ele sai da pasta da cena"},

    StringEntry{kStringTextureNotWritten, "texture %1 was not written: %2", "a textura %1 não foi gravada: %2"},
    StringEntry{kStringTextureExistsOther,
                "texture %1 was not written: a different file of that name is already there and is left as it is",
                "a textura %1 não foi gravada: um arquivo diferente com esse nome já existe e foi mantido como está"},
    StringEntry{kStringDownloadNoAnswer, "no answer from the server within %1 s",
                "nenhuma resposta do servidor em %1 s"},
    StringEntry{kStringDownloadStalled, "no data arrived for %1 s", "nenhum dado chegou por %1 s"},
    StringEntry{kStringUnsupportedScheme, "the scheme \"%1:\" is not supported (only http:, https: and file: are)",
                "o esquema \"%1:\" não é suportado (apenas http:, https: e file: são)"},
    StringEntry{kStringDownloadHttpStatus, "the server answered %1 %2", "o servidor respondeu %1 %2"},
    StringEntry{kStringDownloadOutOfMemory, "there is not enough memory for what arrived",
                "não há memória suficiente para o que chegou"},
    StringEntry{kStringBadDownloadOption, "%1 needs a whole number from 1 to %3, not \"%2\"",
                "%1 precisa de um número inteiro de 1 a %3, não \"%2\""},
    StringEntry{kStringRenderIncomplete,
                "wrote %1, but the scene did not arrive whole (see above): the picture shows what arrived",
                "gravado %1, mas a cena não chegou inteira (veja acima): a imagem mostra o que chegou"},
    StringEntry{kStringExportIncomplete,
                "%1 did not arrive whole (see above); nothing was written (--partial saves what arrived)",
                "%1 não chegou inteiro (veja acima); nada foi gravado (--partial salva o que chegou)"},
    StringEntry{kStringExportPartial, "wrote %1 with what arrived: the scene is incomplete (see above)",
                "gravado %1 com o que chegou: a cena está incompleta (veja acima)"},
    StringEntry{kStringExportTexturesMissing, "wrote %1, but %2 texture %{2:file was|files were} not written beside it (see above)",
                "gravado %1, mas %2 %{2:arquivo de textura não foi gravado|arquivos de textura não foram gravados} ao lado dele (veja acima)"},
    StringEntry{kStringMenuDownloadTimeout, "Download &timeout...", "&Tempo limite de download..."},
    StringEntry{kStringStatusDownloadEndWithProblems,
                "Loaded, but not everything arrived (%1 %{1:problem|problems}); the last: %2",
                "Carregada, mas nem tudo chegou (%1 %{1:problema|problemas}); o último: %2"},
    StringEntry{kStringMenuSelectOrbit, "&Orbit (turn around the target)", "Or&bitar (girar em torno do alvo)"},
    StringEntry{kStringNeedsOutput, "%1 needs the picture to write: -o OUT.png (see --help)",
                "%1 precisa da imagem a gravar: -o SAIDA.png (veja --help)"},
    StringEntry{kStringPropertyHelpHeading, "Properties (--set name=value, or name=value under [vistrel] in --props FILE):",
                "Propriedades (--set nome=valor, ou nome=valor em [vistrel] no --props ARQUIVO):"},
    StringEntry{kStringPropertyHelpDefault, "default %1", "padrão %1"},
    StringEntry{kStringPropertyHelpPolymode, "(0 points, 1 wireframe, 2 shaded, 3 textured)",
                "(0 pontos, 1 aramado, 2 sombreado, 3 texturizado)"},
    StringEntry{kStringPropertyHelpSelectionMode, "(0 glide, 1 material, 2 pan, 3 move, 4 look around, 5 orbit)",
                "(0 deslizar, 1 material, 2 deslocar, 3 mover, 4 olhar em volta, 5 orbitar)"},
    StringEntry{kStringWlmAlphaDropped, "%1: its transparency is not kept (a WLM image holds colour only)",
                "%1: a transparência não é mantida (uma imagem WLM guarda só a cor)"},
    StringEntry{kStringNoSuchInputFile, "%1: there is no such file", "%1: esse arquivo não existe"},
    StringEntry{kStringOutputFolderMissing, "%1: the folder %2 does not exist", "%1: a pasta %2 não existe"},
    StringEntry{kStringOutputIsFolder, "%1: is a folder, not a file to write", "%1: é uma pasta, não um arquivo a gravar"},
    StringEntry{kStringStatusNoSuchFile, "%1: there is no such file; the scene on screen stays",
                "%1: esse arquivo não existe; a cena na tela continua"},
    StringEntry{kStringWindowTitle, "%1 - Vistrel", "%1 - Vistrel"},
    StringEntry{kStringStatusOpening, "Opening %1...", "Abrindo %1..."},
    StringEntry{kStringMenuModePoints, "&Points", "&Pontos"},
    StringEntry{kStringMenuModeWireframe, "&Wireframe", "&Linhas"},
    StringEntry{kStringMenuModeShaded, "&Shaded", "&Sombreado"},
    StringEntry{kStringMenuModeTextured, "&Textured", "&Texturizado"},
    StringEntry{kStringFilterModels,
                "Models (*.obj *.gltf *.glb *.dae *.fbx *.ply *.stl *.off *.3ds *.ase *.ac *.x *.x3d *.3mf *.blend)",
                "Modelos (*.obj *.gltf *.glb *.dae *.fbx *.ply *.stl *.off *.3ds *.ase *.ac *.x *.x3d *.3mf *.blend)"},
    StringEntry{kStringFilterAllFiles, "All files (*)", "Todos os arquivos (*)"},
    StringEntry{kStringViewNoDisplay,
                "view needs a display (DISPLAY or WAYLAND_DISPLAY is not set); vistrel render FILE -o OUT.png paints a scene without one",
                "view precisa de uma tela (DISPLAY ou WAYLAND_DISPLAY não está definido); vistrel render ARQUIVO -o SAIDA.png desenha uma cena sem ela"},
    StringEntry{kStringDownloadTimeoutTitle, "Download timeout", "Tempo limite de download"},
    StringEntry{kStringDownloadTimeoutLabel,
                "Seconds without data after which a download ends with an error:",
                "Segundos sem dados após os quais um download termina com erro:"},
    StringEntry{kStringTextureIncomplete, "texture %1 was not written: its download never completed",
                "a textura %1 não foi gravada: o download dela nunca terminou"},
    // Saving.
    StringEntry{kStringTextureUnsafeName, "texture not written: its map name \"%1\" is refused (%2)",
                "textura não gravada: o nome do mapa \"%1\" é recusado (%2)"},
    StringEntry{kStringSave3dsNeedsExtension, "%1: a 3DS file's name must end in .3ds",
                "%1: o nome de um arquivo 3DS precisa terminar em .3ds"},
    StringEntry{kStringExportNeedsExtension, "%1: the file to write must end in .3dp or .3ds",
                "%1: o arquivo a gravar precisa terminar em .3dp ou .3ds"},
    // `vistrel thumbnail`.
    StringEntry{kStringThumbnailUsage,
                "usage: vistrel thumbnail IN.3dp OUT.png [SIZE]\n"
                "Paints the picture a file manager shows for a scene: the base scene as soon as it has\n"
                "been read, with the textures that arrive within a short wait, without waiting for the\n"
                "refinement. SIZE is the picture's width and height in pixels (16 to 1024, default 256).\n"
                "The run is bounded in time and memory; on failure no picture is written.",
                "uso: vistrel thumbnail ENTRADA.3dp SAIDA.png [TAMANHO]\n"
                "Desenha a imagem que um gerenciador de arquivos mostra para uma cena: a cena base assim\n"
                "que lida, com as texturas que chegarem numa breve espera, sem esperar pelo refinamento.\n"
                "TAMANHO é a largura e a altura da imagem em pixels (16 a 1024, padrão 256).\n"
                "A execução tem limites de tempo e de memória; em caso de falha nenhuma imagem é gravada."},
    StringEntry{kStringThumbnailArguments, "thumbnail needs IN.3dp and OUT.png, and at most a SIZE (see --help)",
                "thumbnail precisa de ENTRADA.3dp e SAIDA.png, e no máximo um TAMANHO (veja --help)"},
    StringEntry{kStringThumbnailBadSize, "the thumbnail size must be a whole number from %2 to %3, not \"%1\"",
                "o tamanho da miniatura precisa ser um número inteiro de %2 a %3, não \"%1\""},
    StringEntry{kStringThumbnailTooSlow, "%1: the base scene did not arrive within %2 s; no thumbnail",
                "%1: a cena base não chegou em %2 s; nenhuma miniatura"},
    StringEntry{kStringThumbnailGaveUp, "%1: the thumbnail took longer than %2 s and was given up",
                "%1: a miniatura levou mais de %2 s e foi abandonada"},
    // The RayTrace dialog: its range message for the numbers it takes, and a render that
    // could not have the memory for its picture.
    StringEntry{kStringDialogNeedsInteger, "Please enter an integer between %1 and %2.",
                "Digite um número inteiro entre %1 e %2."},
    StringEntry{kStringRenderNoPicture, "Not enough memory for a %1 x %2 picture.",
                "Memória insuficiente para uma imagem de %1 x %2."},
    // `vistrel view --call`.
    StringEntry{kStringCallUnknown, "--call: unknown method %1 (did you mean %2?)",
                "--call: método desconhecido %1 (quis dizer %2?)"},
    StringEntry{kStringCallTakesNoArgument, "--call %1 takes no argument", "--call %1 não aceita argumento"},
    StringEntry{kStringCallFailed, "--call %1 failed", "--call %1 falhou"},
    StringEntry{kStringCallNotRun, "the scene did not arrive: the --call methods were not run",
                "a cena não chegou: os métodos de --call não foram executados"},
    // The Materials dialog.
    StringEntry{kStringMenuMaterials, "Ma&terials...", "Mat&eriais..."},
    StringEntry{kStringMapChoiceProblemFirst + 0, "%1 can be used as a map", "%1 pode ser usado como mapa"},
    StringEntry{kStringMapChoiceProblemFirst + 1,
                "%1 cannot be used as a map: the scene was not opened from this computer, so no file here lies in its folder",
                "%1 não pode ser usado como mapa: a cena não foi aberta deste computador, então nenhum arquivo daqui está na pasta dela"},
    StringEntry{kStringMapChoiceProblemFirst + 2,
                "%1 cannot be used as a map: it is not in the scene's folder %2 or below it (copy it there first)",
                "%1 não pode ser usado como mapa: ele não está na pasta da cena %2 nem abaixo dela (copie-o para lá antes)"},
    StringEntry{kStringMapChoiceProblemFirst + 3,
                "%1 cannot be used as a map: its name inside the scene's folder is longer than 255 characters",
                "%1 não pode ser usado como mapa: o nome dele dentro da pasta da cena tem mais de 255 caracteres"},
    StringEntry{kStringMapChoiceProblemFirst + 4, "%1 cannot be used as a map: as a map name, %3",
                "%1 não pode ser usado como mapa: como nome de mapa, %3"},
    StringEntry{kStringRendererNotLoaded, "Cannot draw: the off-screen renderer (OSMesa) could not be loaded: %1",
                "Não é possível desenhar: o renderizador fora da tela (OSMesa) não pôde ser carregado: %1"},
    StringEntry{kStringGuiModuleNotLoaded, "cannot run \"%1\": its module could not be loaded: %2",
                "não é possível executar \"%1\": o seu módulo não pôde ser carregado: %2"},
    StringEntry{kStringConverterNotLoaded, "%1: cannot convert the model: the converter's module could not be loaded: %2",
                "%1: não é possível converter o modelo: o módulo do conversor não pôde ser carregado: %2"},
};

} // namespace

// Hands out a view of the table, not a copy: the span takes its pointer and length from the array,
// so a new row is counted without a size to update here. The array has static storage duration, so
// the span and references to its rows stay valid for the whole run, and callers own nothing and
// can't modify the entries through it. Because the array is constexpr, it is initialized before
// any dynamic initialization runs, so this can also be called from another static object's
// initializer. The array itself has internal linkage, which makes this function the way other
// translation units reach it.
std::span<const StringEntry> ViewerStrings() { return kViewerStrings; }

} // namespace vistrel::resources
