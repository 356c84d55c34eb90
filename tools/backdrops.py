"""The level backdrops, shared by tools/make_art.py and tools/make_levels.py.

Each theme names the suffix of its atlas regions ("sky" + suffix, "terrain_top" + suffix, ...)
and the flat colours a scene fills around those regions with: `sky` is the level camera's clear
colour (the sky's middle), `hills_far_low` and `hills_near_low` fill below the two hill layers,
`water_deep` below a pit's water. Those four are RGBA floats as the scenes store them, made from
the hex colours the art ends the same regions' bottom rows in, so each is set once, in `art`.
`art` is the theme's whole palette and its choice of shapes; every theme gives every key."""


def _floats(hex_colour, places):
    return [round(int(hex_colour[i:i + 2], 16) / 255, places) for i in (1, 3, 5)] + [1]


def _theme(suffix, art, sky_places=3):
    return {
        "suffix": suffix,
        "sky": _floats(art["sky_mid"], sky_places),
        "hills_far_low": _floats(art["hills_far_low"], 3),
        "hills_near_low": _floats(art["hills_near_low"], 3),
        "water_deep": _floats(art["water_deep"], 3),
        "art": art,
    }


THEMES = {
    # Day over green hills: the first backdrop, which the first atlas was drawn with.
    # (Its sky is kept at the two places the first scenes were written with.)
    "meadow": _theme("", sky_places=2, art={
        "sky_top": "#5aaee6", "sky_mid": "#9fd6f3", "sky_low": "#e7f6f2",
        "far_shape": "hills", "far_top": "#c4e3da", "hills_far_low": "#a9d3c6",
        "far_outline": "#8fbcaf",
        "near_shape": "trees", "near_top": "#a8d68f", "hills_near_low": "#93c68a",
        "near_outline": "#5f9c57",
        "trunk": "#6f5a3e", "crown": "#79b968", "crown_edge": "#4f8a4b",
        "valley_mid": "#7fb3a6", "valley_deep": "#3f6f86",
        "cloud_top": "#ffffff", "cloud_low": "#e3f0f7", "cloud_edge": "#c4dcea",
        "soil": "#b57d4d", "soil_dark": "#8f5d36", "soil_edge": "#5b3a20",
        "soil_bands": 0.22, "pebble_light": "#cf9a68", "pebble_dark": "#9c6a42",
        "frost": False,
        "turf_shape": "grass", "turf_top": "#9bd86c", "turf_low": "#6cae48",
        "turf_edge": "#3f7a2e",
        "water": "#4aa6d6", "water_deep": "#2c76ad", "water_foam": "#e8f7ff", "ice": False,
        "stone": "#c2b8a3", "mortar": "#6f6656",
        "platform_snow": False,
    }),
    # A canyon at sunset: red rock mesas under a warm sky, dry grass on sandstone, dark water.
    "dusk": _theme("_dusk", art={
        "sky_top": "#45307a", "sky_mid": "#e9836a", "sky_low": "#ffcf8a",
        "far_shape": "mesas", "far_top": "#c98a96", "hills_far_low": "#aa667d",
        "far_outline": "#8a5068",
        "near_shape": "buttes", "near_top": "#d0714a", "hills_near_low": "#9c503a",
        "near_outline": "#6b2c1f",
        "trunk": "#4f6b3c", "crown": "#6f8f4f", "crown_edge": "#34472a",
        "valley_mid": "#7c3b36", "valley_deep": "#2c1c33",
        "cloud_top": "#ffe6c9", "cloud_low": "#f2a58c", "cloud_edge": "#d98476",
        "soil": "#c4744a", "soil_dark": "#9a4f31", "soil_edge": "#57281a",
        "soil_bands": 0.32, "pebble_light": "#e09c6c", "pebble_dark": "#98502f",
        "frost": False,
        "turf_shape": "grass", "turf_top": "#e2c46c", "turf_low": "#bf9444",
        "turf_edge": "#765420",
        "water": "#356a8e", "water_deep": "#18385a", "water_foam": "#ffd6bd", "ice": False,
        "stone": "#d49c74", "mortar": "#6e3b25",
        "platform_snow": False,
    }),
    # A cold pale day: snowy peaks and pines, snow over frozen earth, icy grey-blue water.
    "winter": _theme("_winter", art={
        "sky_top": "#7ea5cc", "sky_mid": "#bcd3e6", "sky_low": "#eef3f7",
        "far_shape": "peaks", "far_top": "#f6f9fc", "hills_far_low": "#c4d4e2",
        "far_outline": "#97aec4",
        "near_shape": "pines", "near_top": "#ffffff", "hills_near_low": "#cedce8",
        "near_outline": "#8aa3bb",
        "trunk": "#5a4636", "crown": "#3f6d5c", "crown_edge": "#26463b",
        "valley_mid": "#a4b8ca", "valley_deep": "#44596e",
        "cloud_top": "#f8fafc", "cloud_low": "#d3dce6", "cloud_edge": "#aebdcc",
        "soil": "#7b6b61", "soil_dark": "#5d5048", "soil_edge": "#342a25",
        "soil_bands": 0.22, "pebble_light": "#a59d97", "pebble_dark": "#665850",
        "frost": True,
        "turf_shape": "snow", "turf_top": "#ffffff", "turf_low": "#d9e6f1",
        "turf_edge": "#8aa3bb",
        "water": "#8db0c4", "water_deep": "#517288", "water_foam": "#ffffff", "ice": True,
        "stone": "#b7c0c9", "mortar": "#5b6673",
        "platform_snow": True,
    }),
}

# The regions every theme draws (meadow's under these names, the others with their suffix).
REGIONS = ["sky", "hills_far", "hills_near", "valley", "cloud", "terrain", "terrain_top",
           "terrain_edge_l", "terrain_edge_r", "grass_cap_l", "grass_cap_r", "pit_floor",
           "pillar", "platform"]
