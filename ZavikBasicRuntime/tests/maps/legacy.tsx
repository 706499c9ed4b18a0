<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="old stuff" tilewidth="32" tileheight="24" tilecount="12" columns="4">
 <image source="old.png" width="128" height="72"/>
</tileset>
