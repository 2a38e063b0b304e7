# The installation's layout below its prefix: the program in the binary
# folder and, below the data folder, the product's shared data folder (factory
# looks, layer pictures, style sheet, translations) and the README. The
# program finds both from its own folder, so an installation works under any
# prefix and from a packager's staging folder (src/platform/DataFolders.cpp).
include(GNUInstallDirs)
set(VELMO_PRODUCT_DATA_FOLDER Tarnwick/Velmo)
set(VELMO_README_FOLDER doc/velmo)
